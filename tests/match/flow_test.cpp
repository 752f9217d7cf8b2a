// The referee of the match window: turns, score line, both end-of-match rules, the
// message, the hand-over and the reset for the next match.

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "match/form1.h"
#include "match_support.h"
#include "state/module1.h"

namespace {

using match::PitchPoint;
using match_test::BallCentre;
using match_test::FloatFor;
using match_test::Join;
using match_test::OnAim;
using match_test::PlaceBallCentre;
using match_test::SpotAtRest;
using state::Module1;

enum class Turn { Goal, Miss, Skip };

// The player's team 1 against computer team 2, which has no stars and so kicks once,
// 500 ms after its turn opens, from the rest spot the scripted draws put the ball on.
class MatchFlow : public match_test::MatchTest {
protected:
    // Plays the open turn to the given result and lets its banner run out.
    void Play(Turn turn) {
        match::Form1& form = Form();
        if (form.State().ComputerTurn()) {
            ASSERT_NE(turn, Turn::Skip) << "the computer never skips";
            ASSERT_EQ(BallCentre(form), (PitchPoint{115, 243}));
            // Aimed at x 110 the kick crosses at 111, beside the keeper; at 115 he catches it.
            const std::int32_t aim = turn == Turn::Goal ? 0 : 5;
            rt.ScriptRandom(Join({FloatFor(aim, 15)}, OnAim(220)));
            rt.Advance(500);
        } else if (turn == Turn::Skip) {
            form.Command1.Press();
        } else {
            const std::int32_t x = turn == Turn::Goal ? 105 : 115;
            PlaceBallCentre(form, x, 30);
            rt.ScriptRandom(OnAim(7));
            form.Shoot(x, 23);
        }
        ASSERT_TRUE(form.State().ResultShowing());
        scoreLines.push_back(form.lbl.Caption());
        rt.ScriptRandom(SpotAtRest());
        rt.Advance(1500);
    }

    void PlayAll(const std::vector<Turn>& turns) {
        for (Turn turn : turns) Play(turn);
    }

    std::vector<std::string> scoreLines;
};

constexpr Turn G = Turn::Goal;
constexpr Turn M = Turn::Miss;
constexpr Turn S = Turn::Skip;

TEST_F(MatchFlow, FiveShootsEndsAfterTenTurnsEvenWhenDecidedEarlier) {
    ShowForMatch();
    const std::vector<Turn> turns{G, M, G, M, G, M, S, M, S, M};
    for (std::size_t i = 0; i < turns.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "turn " << i + 1);
        EXPECT_TRUE(rt.Messages().empty());
        EXPECT_TRUE(Form().Visible());
        Play(turns[i]);
    }
    ASSERT_EQ(rt.Messages().size(), 1u);
    EXPECT_EQ(rt.Messages()[0].prompt, "<b>A</b> win!");
    EXPECT_EQ(rt.Messages()[0].title, "Kickmoor");
    EXPECT_EQ(scoreLines.front(), "1:0 (1:0)");
    EXPECT_EQ(scoreLines[1], "1:0 (1:1)");
    EXPECT_EQ(scoreLines.back(), "3:0 (5:5)");
    EXPECT_EQ(Module1.LastScore, (std::array<std::int32_t, 2>{3, 0}));
    EXPECT_EQ(exits.mainMenu, 1);
    EXPECT_EQ(exits.tournament, 0);
}

TEST_F(MatchFlow, EndMessageNamesTheWinnerOrTheDraw) {
    struct Row {
        const char* name;
        bool fiveShots;
        std::vector<Turn> turns;
        std::string message;
        std::string lastLine;
    };
    const Row rows[] = {
        {"level after five each", true, {G, G, M, M, M, M, M, M, M, M}, "Game draw", "1:1 (5:5)"},
        {"side 1 ahead", true, {M, G, M, M, M, M, M, M, M, M}, "Enemy-7 win!", "0:1 (5:5)"},
        {"side 0 ahead", true, {M, M, M, M, M, M, M, M, G, M}, "<b>A</b> win!", "1:0 (5:5)"},
        // Level after ten turns: on in pairs. A goal in turn 11 is answered in turn 12;
        // the match ends only once side 1 has played and the goals differ.
        {"to win: decided in the seventh pair",
         false,
         {M, M, M, M, M, M, M, M, M, M, G, G, G, M},
         "<b>A</b> win!",
         "2:1 (7:7)"},
        {"to win: side 1 takes it",
         false,
         {G, G, M, M, M, M, M, M, M, M, S, G},
         "Enemy-7 win!",
         "1:2 (6:6)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Module1.FiveShotsMode = row.fiveShots;
        scoreLines.clear();
        const std::size_t before = rt.Messages().size();
        ShowForMatch();
        for (std::size_t i = 0; i < row.turns.size(); ++i) {
            EXPECT_EQ(rt.Messages().size(), before) << "ended before turn " << i + 1;
            Play(row.turns[i]);
        }
        ASSERT_EQ(rt.Messages().size(), before + 1);
        EXPECT_EQ(rt.Messages().back().prompt, row.message);
        EXPECT_EQ(scoreLines.back(), row.lastLine);
        EXPECT_FALSE(Form().Visible());
    }
    EXPECT_EQ(exits.mainMenu, 5);
}

TEST_F(MatchFlow, ToWinGoesOnWhileLevel) {
    Module1.FiveShotsMode = false;
    ShowForMatch();
    PlayAll({G, G, M, M, M, M, M, M, M, M, G, G, M, M, S, M, M, M, G, G, G, G});
    EXPECT_TRUE(rt.Messages().empty());
    EXPECT_EQ(scoreLines.back(), "4:4 (11:11)");
    EXPECT_EQ(Form().State().ShotNumber(), 23);
    EXPECT_EQ(Form().State().Side(), 0);
    Play(G);
    EXPECT_TRUE(rt.Messages().empty()) << "side 1 still has its turn of the pair";
    Play(M);
    ASSERT_EQ(rt.Messages().size(), 1u);
    EXPECT_EQ(rt.Messages()[0].prompt, "<b>A</b> win!");
    EXPECT_EQ(scoreLines.back(), "5:4 (12:12)");
}

TEST_F(MatchFlow, MatchEndResetsTheWindowForTheNext) {
    Module1.SideBonus = {3, 0};
    ShowForMatch();
    match::Form1& form = Form();
    // A short kick first, so that a shot line is drawn when the match ends.
    PlaceBallCentre(form, 115, 243);
    rt.ScriptRandom(OnAim(43));
    form.Shoot(115, 200);
    PlayAll({G, G, M, M, M, M, M, M, G, M});
    ASSERT_EQ(rt.Messages().size(), 1u);
    EXPECT_EQ(Module1.LastScore, (std::array<std::int32_t, 2>{2, 1}));
    EXPECT_EQ(Module1.SideBonus, (std::array<std::int32_t, 2>{2, 0}));
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.Shape2.Left(), 111);
    EXPECT_EQ(form.Shape2.Top(), 240);
    EXPECT_EQ(form.Shape2.BorderColor(), platform::kBlack);
    EXPECT_FALSE(form.Line2.Visible());
    EXPECT_FALSE(form.Label1.Visible());
    EXPECT_EQ(form.lbl.Caption(), "0:0 (0:0)");
    for (std::int32_t side : {0, 1}) {
        EXPECT_EQ(form.State().GoalsOf(side), 0);
        EXPECT_EQ(form.State().ShotsOf(side), 0);
    }
    EXPECT_EQ(form.State().ShotNumber(), 1);
    EXPECT_EQ(form.State().Side(), 0);
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_FALSE(form.Timer2.Enabled());
    EXPECT_FALSE(form.Timer3.Enabled());
    EXPECT_EQ(exits.mainMenu, 1);

    // The next match, now in a tournament: same window, state kept, hand-over to the
    // tournament window.
    Module1.TournamentMode = 1;
    Module1.SideTeam = {2, 1};
    Module1.TeamName[2] = "Ko-3";
    Module1.TeamNumber[2] = 3;
    Module1.SideBonus = {0, 0};
    ShowForMatch();
    EXPECT_EQ(form.lbl2.Caption(), "Ko-3");
    EXPECT_TRUE(form.State().ComputerTurn());
    EXPECT_EQ(BallCentre(form), (PitchPoint{114, 243}));
    EXPECT_EQ(form.lbl.Caption(), "0:0 (0:0)");
    // The computer kicks from the rest spot.
    rt.ScriptRandom(Join({FloatFor(0, 15)}, OnAim(220)));
    rt.Advance(500);
    EXPECT_EQ(form.State().ShotNumber(), 2);
    rt.ScriptRandom(SpotAtRest());
    rt.Advance(1500);
    PlayAll({M, M, M, M, M, M, M, M, M});
    ASSERT_EQ(rt.Messages().size(), 2u);
    EXPECT_EQ(exits.tournament, 1);
    EXPECT_EQ(exits.mainMenu, 1);
}

TEST_F(MatchFlow, SkipButtonShownByTheLastKickStaysIntoTheNextMatch) {
    Module1.SideTeam = {2, 1};
    ShowForMatch();
    match::Form1& form = Form();
    PlayAll({M, S, M, S, M, S, M, S, M});
    // The player's last turn: a short kick, then a skip.
    PlaceBallCentre(form, 115, 243);
    rt.ScriptRandom(OnAim(43));
    form.Shoot(115, 200);
    Play(S);
    ASSERT_EQ(rt.Messages().size(), 1u);
    EXPECT_EQ(rt.Messages()[0].prompt, "Game draw");
    EXPECT_TRUE(form.Command1.Visible());
    ShowForMatch();
    EXPECT_TRUE(form.Command1.Visible());
    EXPECT_TRUE(form.State().ComputerTurn());
}

TEST_F(MatchFlow, TurnOpeningShowsTheShootersNameStarsAndRim) {
    Module1.SideBonus = {0, 0};
    ShowForMatch();
    match::Form1& form = Form();
    EXPECT_EQ(form.lbl2.Caption(), "<b>A</b>");
    EXPECT_EQ(static_cast<QLabel*>(form.lbl2.widget())->text().toStdString(), "<b>A</b>");
    EXPECT_EQ(static_cast<QLabel*>(form.lbl2.widget())->textFormat(), Qt::PlainText);
    EXPECT_EQ(form.lbl3.Caption(), "");
    PlaceBallCentre(form, 115, 243);
    rt.ScriptRandom(OnAim(43));
    form.Shoot(115, 200);
    form.Command1.Press();
    // The banner shows; name and stars still belong to the side that just played.
    EXPECT_EQ(form.lbl2.Caption(), "<b>A</b>");
    EXPECT_TRUE(form.Line2.Visible());
    rt.ScriptRandom({FloatFor(0, 225), FloatFor(50, 51)});
    rt.Advance(1500);
    EXPECT_EQ(form.lbl2.Caption(), "Enemy-7");
    EXPECT_FALSE(form.Line2.Visible());
    EXPECT_EQ(form.Shape2.BorderColor(), platform::kRed);
    EXPECT_EQ(form.Shape2.Left(), 8);
    EXPECT_EQ(form.Shape2.Top(), 248);
    EXPECT_FALSE(form.State().ShotTaken());
    // The computer's kick, from the far corner spot (11, 251).
    rt.ScriptRandom(Join({FloatFor(0, 15)}, OnAim(228)));
    rt.Advance(500);
    rt.ScriptRandom({match_test::kHighest, match_test::kHighest});
    rt.Advance(1500);
    EXPECT_EQ(form.lbl2.Caption(), "<b>A</b>");
    EXPECT_EQ(form.Shape2.BorderColor(), platform::kBlack);
    EXPECT_EQ(form.Shape2.Left(), 232);
    EXPECT_EQ(form.Shape2.Top(), 248);
}

TEST_F(MatchFlow, StarsAboveFiveAreLostAtTheSidesFirstTurn) {
    Module1.SideBonus = {7, 9};
    ShowForMatch();
    match::Form1& form = Form();
    EXPECT_EQ(Module1.SideBonus[0], 5);
    EXPECT_EQ(Module1.SideBonus[1], 9);
    EXPECT_EQ(form.lbl3.Caption(), " * * * * *");
    Play(S);
    EXPECT_EQ(Module1.SideBonus[1], 5);
    EXPECT_EQ(form.lbl3.Caption(), " * * * * *");
}

TEST_F(MatchFlow, ClosingTheWindowEndsTheProgram) {
    ShowForMatch();
    Play(S);
    QCloseEvent close;
    QApplication::sendEvent(Form().widget(), &close);
    EXPECT_TRUE(rt.Ended());
    rt.Advance(5000);
    EXPECT_TRUE(rt.Messages().empty());
    EXPECT_EQ(exits.mainMenu + exits.tournament, 0);
}

}  // namespace
