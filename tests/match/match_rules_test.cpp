/*
 * Calls the match rules with plain numbers, with no window and no shared state. One test sweeps
 * the fixed ten-turn mode, one walks the mode that goes on until equal turns leave unequal goals,
 * and one pins the texts built from the counters.
 */
#include "match/match_rules.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using match::MatchMode;

TEST(MatchOver, FiveShootsEndsAfterTenTurnsWhateverTheScore) {
    for (std::int32_t shotNumber = 1; shotNumber <= 14; ++shotNumber) {
        for (std::int32_t goals0 : {0, 3, 5}) {
            for (std::int32_t goals1 : {0, 3}) {
                SCOPED_TRACE(testing::Message()
                             << "turn " << shotNumber << " next, " << goals0 << ":" << goals1);
                // shotNumber is the turn to be played next: 10 means nine turns are done and play
                // goes on, and 11 is the first value that ends the match, even at 0:0.
                EXPECT_EQ(match::MatchOver(MatchMode::FiveShoots, shotNumber, goals0, goals1),
                          shotNumber > 10);
            }
        }
    }
}

TEST(MatchOver, ToWinNeedsEqualTurnsAndUnequalGoals) {
    struct Row {
        const char* name;
        std::int32_t shotNumber, goals0, goals1;
        bool over;
    };
    // An odd shotNumber means both sides have had equal turns. 13 follows twelve turns, so 4:3
    // ends the match; 12 follows eleven, so side 1 still has its answer to play.
    const Row rows[] = {
        {"level after ten turns goes on", 11, 3, 3, false},
        {"ahead after ten turns ends", 11, 4, 3, true},
        {"behind after ten turns ends", 11, 2, 3, true},
        {"far ahead before ten turns goes on", 9, 4, 0, false},
        {"side 0 scores in turn 11: side 1 still to play", 12, 4, 3, false},
        {"side 1 fails in turn 12", 13, 4, 3, true},
        {"side 1 answers in turn 12", 13, 4, 4, false},
        {"long match decided", 17, 7, 6, true},
        {"long match still level", 17, 7, 7, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(match::MatchOver(MatchMode::ToWin, row.shotNumber, row.goals0, row.goals1),
                  row.over);
    }
    EXPECT_EQ(match::ModeOf(true), MatchMode::FiveShoots);
    EXPECT_EQ(match::ModeOf(false), MatchMode::ToWin);
}

TEST(MatchTexts, ScoreLineStarsAndMessage) {
    EXPECT_EQ(match::ScoreLine(0, 0, 0, 0), "0:0 (0:0)");
    EXPECT_EQ(match::ScoreLine(1, 0, 1, 1), "1:0 (1:1)");
    EXPECT_EQ(match::ScoreLine(5, 3, 5, 5), "5:3 (5:5)");
    EXPECT_EQ(match::ScoreLine(7, 6, 8, 8), "7:6 (8:8)");
    EXPECT_EQ(match::ScoreLine(12, 10, 13, 12), "12:10 (13:12)");

    // Each star brings its own leading space, so 3 gives six characters.
    EXPECT_EQ(match::StarText(0), "");
    EXPECT_EQ(match::StarText(1), " *");
    EXPECT_EQ(match::StarText(3), " * * *");
    EXPECT_EQ(match::StarText(5), " * * * * *");

    EXPECT_EQ(match::MatchMessage(2, 2, "Honduras", "Enemy-7"), "Game draw");
    EXPECT_EQ(match::MatchMessage(3, 2, "Honduras", "Enemy-7"), "Honduras win!");
    EXPECT_EQ(match::MatchMessage(1, 2, "Honduras", "Enemy-7"), "Enemy-7 win!");
    // The name goes into the message unchanged, angle brackets included.
    EXPECT_EQ(match::MatchMessage(1, 0, "<b>A</b>", "Ko-3"), "<b>A</b> win!");
}

}  // namespace
