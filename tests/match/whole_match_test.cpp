// Whole matches on the real window, the player pressing with the mouse, the computer
// playing by itself, the real generator deciding every kick.

#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "match/form1.h"
#include "match/match_rules.h"
#include "match_support.h"
#include "state/module1.h"

namespace {

using state::Module1;

// Filled by Play() while the match runs, because the score label is back at its starting text once
// the match is over. The message stays empty unless exactly one new message arrived.
struct MatchRecord {
    std::int32_t turns = 0;
    std::string lastScoreLine;
    std::string message;
};

class WholeMatch : public match_test::MatchTest {
protected:
    // Plays one match to its message. On its turns the player sometimes works the ball
    // up the pitch first (spending a star), then shoots for a gap beside the keeper.
    MatchRecord Play() {
        MatchRecord record;
        // Messages pile up over the matches of one test, so the end of this match shows as growth
        // beyond this count.
        const std::size_t messagesBefore = rt.Messages().size();
        ShowForMatch();
        match::Form1& form = Form();
        std::int32_t lastShotNumber = form.State().ShotNumber();
        // The step limit turns a match that hangs into a failed assertion in the caller instead of
        // an endless loop.
        for (int step = 0; step < 100000 && rt.Messages().size() == messagesBefore; ++step) {
            if (form.State().ResultShowing()) record.lastScoreLine = form.lbl.Caption();
            if (form.State().ShotNumber() != lastShotNumber) {
                // Turns are counted by one look per step, so a number that jumped by two between
                // looks would leave a turn uncounted.
                EXPECT_EQ(form.State().ShotNumber(), lastShotNumber + 1);
                lastShotNumber = form.State().ShotNumber();
                ++record.turns;
            }
            const bool playersTurn =
                form.Visible() && !form.State().ResultShowing() && !form.State().ComputerTurn();
            if (playersTurn) {
                const bool approach = !form.State().ShotTaken() && step % 3 == 0;
                const int ballX = form.Shape2.Left() + 3;
                // Goals go in at x 98 to 111 and 121 to 134, with the keeper between them. A ball
                // at x 100 is aimed at 105 and one at 130 at 127, which keeps the aim on the
                // ball's own side of the keeper.
                const QPoint aim =
                    approach ? QPoint(116, 120) : QPoint(ballX < 116 ? 105 : 127, 10);
                const Qt::MouseButton button = step % 2 == 0 ? Qt::LeftButton : Qt::RightButton;
                QTest::mousePress(form.widget(), button, {}, aim);
                QTest::mouseRelease(form.widget(), button, {}, aim);
            }
            rt.Advance(100);
        }
        if (rt.Messages().size() == messagesBefore + 1)
            record.message = rt.Messages().back().prompt;
        return record;
    }
};

TEST_F(WholeMatch, ComputerOnEitherSideInBothModesToTheMessage) {
    struct Row {
        const char* name;
        std::array<std::int32_t, 2> sideTeam;
        bool fiveShots;
    };
    const Row rows[] = {
        {"computer second, five shoots", {1, 2}, true},
        {"computer first, five shoots", {2, 1}, true},
        {"computer second, to win", {1, 2}, false},
        {"computer first, to win", {2, 1}, false},
    };
    rt.UseGenerator();
    int matches = 0;
    for (const Row& row : rows) {
        for (int run = 0; run < 4; ++run) {
            SCOPED_TRACE(testing::Message() << row.name << ", run " << run);
            // Each match starts at another moment of the clock, so the generator differs.
            rt.Advance(37 * (run + 1));
            // Module1 outlives a match and play spends stars, so sides, mode and stars are set
            // anew for each run.
            Module1.SideTeam = row.sideTeam;
            Module1.FiveShotsMode = row.fiveShots;
            Module1.SideBonus = {3, 3};
            const MatchRecord record = Play();
            ++matches;
            ASSERT_FALSE(record.message.empty()) << "the match never ended";
            EXPECT_FALSE(Form().Visible());
            EXPECT_EQ(exits.mainMenu, matches);
            const auto& score = Module1.LastScore;
            // The player is team 1. With SideTeam {2, 1} he is on side 1, so his goals are in
            // score[1].
            const std::int32_t playerSide = row.sideTeam[0] == 1 ? 0 : 1;
            const std::int32_t mine = score[static_cast<std::size_t>(playerSide)];
            const std::int32_t theirs = score[static_cast<std::size_t>(1 - playerSide)];
            const std::string expected =
                mine == theirs ? "Game draw" : (mine > theirs ? "<b>A</b> win!" : "Enemy-7 win!");
            EXPECT_EQ(record.message, expected);
            if (row.fiveShots) {
                EXPECT_EQ(record.turns, 10);
            } else {
                // Play to a win may go past five kicks each, but both sides must have kicked
                // equally often: 12 turns can end it, 11 cannot.
                EXPECT_GE(record.turns, 10);
                EXPECT_EQ(record.turns % 2, 0);
                EXPECT_NE(score[0], score[1]);
            }
            const std::int32_t each = record.turns / 2;
            EXPECT_EQ(record.lastScoreLine, match::ScoreLine(score[0], score[1], each, each));
            EXPECT_LE(Module1.SideBonus[0], 3);
            EXPECT_LE(Module1.SideBonus[1], 3);
            EXPECT_EQ(Form().lbl.Caption(), "0:0 (0:0)");
        }
    }
}

}  // namespace
