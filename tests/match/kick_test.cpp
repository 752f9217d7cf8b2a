// Kicks on the match window: where the ball ends, what the banner says, what a kick
// draws and what an extra kick costs.

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "match/form1.h"
#include "match_support.h"
#include "platform/types.h"
#include "state/module1.h"

namespace {

using match::PitchPoint;
using match_test::BallCentre;
using match_test::FloatFor;
using match_test::kHighest;
using match_test::MatchTest;
using match_test::OnAim;
using match_test::PlaceBallCentre;
using state::Module1;

using KickOnWindow = MatchTest;

// Vertical kicks keep their column all the way up, so the first rows pin the limits to one pixel:
// columns 98 to 134 lie between the posts, and 112 to 120 belong to the keeper. A goal or a short
// kick leaves the ball at the aim, a miss puts it in row 26 and a catch in row 29.
TEST_F(KickOnWindow, BallBannerAndScoreAtEveryBoundary) {
    struct Row {
        const char* name;
        PitchPoint from, aim;
        PitchPoint rest;     // the ball's centre afterwards
        // Also decides the expectations below: with no banner the turn must stay open, and the
        // colour is not compared.
        std::string banner;  // empty: a short kick, the turn stays open
        platform::Rgb colour;
        std::int32_t goals;
    };
    using platform::kBlack;
    using platform::kBlue;
    using platform::kRed;
    // The slanted misses show how the column is found: it is taken where the path meets row 24 and
    // cut toward the start. From (115, 243) to (73, 0) that is 42 * 219 / 243 = 37.85, cut to 37,
    // so x is 115 - 37 = 78. From (20, 30) to (110, 20) it is 20 + 90 * 6 / 10 = 74, left of the
    // post at 98, so the kick misses although column 110 is between the posts.
    const Row rows[] = {
        {"left of the left post", {97, 30}, {97, 23}, {97, 26}, "m i s s !", kBlue, 0},
        {"on the left post", {98, 30}, {98, 23}, {98, 23}, "G O A L ! ! !", kRed, 1},
        {"left of the keeper", {111, 30}, {111, 23}, {111, 23}, "G O A L ! ! !", kRed, 1},
        {"keeper's left end", {112, 30}, {112, 23}, {112, 29}, "CATCH!", kBlack, 0},
        {"keeper's right end", {120, 30}, {120, 23}, {120, 29}, "CATCH!", kBlack, 0},
        {"right of the keeper", {121, 30}, {121, 23}, {121, 23}, "G O A L ! ! !", kRed, 1},
        {"on the right post", {134, 30}, {134, 23}, {134, 23}, "G O A L ! ! !", kRed, 1},
        {"right of the right post", {135, 30}, {135, 23}, {135, 26}, "m i s s !", kBlue, 0},
        {"stops on the goal line", {115, 30}, {115, 24}, {115, 24}, "", {}, 0},
        {"one row beyond it", {115, 30}, {115, 23}, {115, 29}, "CATCH!", kBlack, 0},
        {"truncated toward the ball: in", {115, 243}, {100, 0}, {100, 0}, "G O A L ! ! !", kRed, 1},
        {"wide from the rest spot", {115, 243}, {73, 0}, {78, 26}, "m i s s !", kBlue, 0},
        {"ends in the frame, crossed outside",
         {20, 30},
         {110, 20},
         {74, 26},
         "m i s s !",
         kBlue,
         0},
        {"ends beside the frame, a goal", {150, 40}, {70, 0}, {70, 0}, "G O A L ! ! !", kRed, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Gives side 0 the player's team, so that the first turn is open to Shoot and not the
        // computer's.
        Module1.SideTeam = {1, 2};
        // A new window for each row starts at shot 1 with no goals, which the score and turn
        // checks below rely on.
        match::Form1 form(Exits());
        platform::Runtime::Dispatch([&] { form.Show(); });
        PlaceBallCentre(form, row.from.x, row.from.y);
        // The draws must be queued before the kick. Their number depends on the rise, so OnAim
        // gets the distance from ball to aim; the empty queue afterwards shows that the kick took
        // exactly that many.
        rt.ScriptRandom(OnAim(row.from.y - row.aim.y));
        form.Shoot(row.aim.x, row.aim.y);
        EXPECT_EQ(rt.RandomLeft(), 0u);
        EXPECT_EQ(BallCentre(form), row.rest);
        EXPECT_EQ(form.Line2.X1(), row.from.x);
        EXPECT_EQ(form.Line2.Y1(), row.from.y);
        EXPECT_EQ(form.Line2.X2(), row.rest.x);
        EXPECT_EQ(form.Line2.Y2(), row.rest.y);
        EXPECT_TRUE(form.Line2.Visible());
        EXPECT_EQ(form.State().GoalsOf(0), row.goals);
        EXPECT_TRUE(form.State().ShotTaken());
        const bool turnOver = !row.banner.empty();
        EXPECT_EQ(form.Command1.Visible(), !turnOver);
        EXPECT_EQ(form.Label1.Visible(), turnOver);
        EXPECT_EQ(form.State().ResultShowing(), turnOver);
        // The turn passes to side 1 as soon as the banner appears, before its time has run out.
        EXPECT_EQ(form.State().ShotNumber(), turnOver ? 2 : 1);
        EXPECT_EQ(form.State().Side(), turnOver ? 1 : 0);
        if (turnOver) {
            EXPECT_EQ(form.Label1.Caption(), row.banner);
            EXPECT_EQ(form.Label1.ForeColor(), row.colour);
            EXPECT_EQ(form.lbl.Caption(), std::to_string(row.goals) + ":0 (1:0)");
        }
    }
}

// The steps lie between rises 30 and 31 and between 70 and 71. A rise of -8 aims below the ball,
// at row 251, and still takes two draws.
TEST_F(KickOnWindow, DrawsTwoToFourValuesByTheRise) {
    struct Row {
        std::int32_t rise;
        std::int64_t draws;
    };
    const Row rows[] = {{-8, 2}, {0, 2}, {30, 2}, {31, 3}, {70, 3}, {71, 4}, {200, 4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "rise " << row.rise);
        match::Form1 form(Exits());
        PlaceBallCentre(form, 115, 243);
        // Only the number of draws matters here, so the script is exactly as long as the expected
        // count and its values are arbitrary.
        rt.ScriptRandom(std::vector<float>(static_cast<std::size_t>(row.draws), 0.5f));
        // The draw counter runs on from row to row, so the kick is measured as a difference.
        const std::int64_t before = rt.Draws();
        form.Shoot(115, 243 - row.rise);
        EXPECT_EQ(rt.Draws() - before, row.draws);
        EXPECT_EQ(rt.RandomLeft(), 0u);
    }
}

TEST_F(KickOnWindow, EveryKickAfterTheFirstCostsAStarUntilNoneIsLeft) {
    // Side 1 gets stars too, to show at the end that side 0's kicks leave them alone.
    Module1.SideBonus = {2, 4};
    ShowForMatch();
    match::Form1& form = Form();
    EXPECT_EQ(form.lbl3.Caption(), " * *");
    PlaceBallCentre(form, 115, 243);
    // Three short kicks up the pitch: free, then one star each.
    const std::vector<std::int32_t> aims{200, 160, 120};
    const std::vector<std::int32_t> starsAfter{2, 1, 0};
    const std::vector<std::string> starText{" * *", " *", ""};
    for (std::size_t i = 0; i < aims.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "kick " << i + 1);
        // The ball stays where the last kick put it, so the rise is taken from its present place:
        // 243 - 200 = 43, then 160 and 120 give 40 each.
        const std::int32_t rise = BallCentre(form).y - aims[i];
        rt.ScriptRandom(OnAim(rise));
        form.Shoot(100, aims[i]);
        EXPECT_EQ(BallCentre(form), (PitchPoint{100, aims[i]}));
        EXPECT_EQ(Module1.SideBonus[0], starsAfter[i]);
        EXPECT_EQ(form.lbl3.Caption(), starText[i]);
        EXPECT_EQ(form.State().ShotNumber(), 1);
        EXPECT_TRUE(form.Command1.Visible());
    }
    // No star left: the kick is a skip, and nothing is drawn.
    rt.ScriptRandom({});
    // This aim is beyond the goal line, yet the ball must stay at (100, 120): without a star the
    // turn ends before the ball moves.
    form.Shoot(115, 10);
    EXPECT_EQ(BallCentre(form), (PitchPoint{100, 120}));
    EXPECT_EQ(Module1.SideBonus[0], 0);
    EXPECT_EQ(Module1.SideBonus[1], 4);
    EXPECT_EQ(form.State().ShotNumber(), 2);
    EXPECT_EQ(form.Label1.Caption(), "skip shoot");
    EXPECT_EQ(form.Label1.ForeColor(), platform::kGreen);
    // A skip counts as a shot taken, hence the 1 in brackets with no goal.
    EXPECT_EQ(form.lbl.Caption(), "0:0 (1:0)");
    // A skip leaves the Skip button as it was.
    EXPECT_TRUE(form.Command1.Visible());
}

TEST_F(KickOnWindow, SkipDoesNothingDuringTheBannerOrTheComputersTurn) {
    ShowForMatch();
    match::Form1& form = Form();
    form.Command1.Press();
    EXPECT_EQ(form.State().ShotNumber(), 2);
    EXPECT_TRUE(form.State().ResultShowing());
    // A second skip would raise the shot number to 3 and change the counts in brackets.
    form.Command1.Press();  // during the banner
    EXPECT_EQ(form.State().ShotNumber(), 2);
    EXPECT_EQ(form.lbl.Caption(), "0:0 (1:0)");

    // Opening the next turn draws the ball's spot, so these values must be queued before the clock
    // moves.
    rt.ScriptRandom(match_test::SpotAtRest());
    rt.Advance(1500);  // the computer's turn opens
    ASSERT_TRUE(form.State().ComputerTurn());
    // Calling the handler directly tests its own check of the turn, whatever the button does with
    // a press.
    form.Command1_Click();
    EXPECT_EQ(form.State().ShotNumber(), 2);
    EXPECT_FALSE(form.State().ResultShowing());
}

TEST_F(KickOnWindow, SkipButtonClickedWithTheMouseEndsTheTurn) {
    ShowForMatch();
    match::Form1& form = Form();
    PlaceBallCentre(form, 115, 243);
    // A short kick, from row 243 to row 200, makes Skip visible, so there is a button to click.
    rt.ScriptRandom(OnAim(43));
    form.Shoot(115, 200);
    ASSERT_TRUE(form.Command1.Visible());
    QTest::mouseClick(form.Command1.widget(), Qt::LeftButton);
    EXPECT_EQ(form.State().ShotNumber(), 2);
    EXPECT_EQ(form.Label1.Caption(), "skip shoot");
    // The ball is still where the short kick left it, so the click did not also count as a kick on
    // the pitch.
    EXPECT_EQ(BallCentre(form), (PitchPoint{115, 200}));
}

}  // namespace
