// The rule oracles that the storm and the game tests hold the game to, held in turn to
// cases worked by hand from the rules' own words: an oracle wrong in the same way as the
// game would pass every check it is used in.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/oracles.h"

namespace {

namespace oracle = support::oracle;

TEST(Oracles, TheWordsOfAMatch) {
    struct Line {
        std::int32_t goals0, goals1, turns0, turns1;
        const char* line;
    };
    // The line a match starts with, a "To Win!" match long past its ten turns, and
    // numbers of two digits.
    for (const Line& c : {Line{0, 0, 0, 0, "0:0 (0:0)"}, Line{7, 6, 8, 8, "7:6 (8:8)"},
                          Line{3, 2, 5, 4, "3:2 (5:4)"}, Line{10, 12, 11, 11, "10:12 (11:11)"}}) {
        EXPECT_EQ(oracle::ScoreLine(c.goals0, c.goals1, c.turns0, c.turns1), c.line);
    }
    struct Star {
        std::int32_t stars;
        const char* label;
    };
    for (const Star& c : {Star{0, ""}, Star{1, " *"}, Star{3, " * * *"}}) {
        EXPECT_EQ(oracle::Stars(c.stars), c.label) << c.stars << " stars";
    }
    struct End {
        std::int32_t goals0, goals1;
        const char* message;
    };
    for (const End& c : {End{3, 1, "Honduras win!"}, End{1, 3, "Enemy-3 win!"},
                         End{2, 2, "Game draw"}, End{0, 0, "Game draw"}}) {
        EXPECT_EQ(oracle::MatchMessage(c.goals0, c.goals1, "Honduras", "Enemy-3"), c.message)
            << c.goals0 << ":" << c.goals1;
    }
}

TEST(Oracles, WhenAMatchIsOver) {
    struct Case {
        const char* name;
        bool fiveShots;
        std::int32_t nextTurn, goals0, goals1;
        bool over;
    };
    const Case cases[] = {
        {"5 shoots, nine turns played", true, 10, 4, 0, false},
        {"5 shoots, ten turns played, one side far ahead", true, 11, 5, 0, true},
        {"5 shoots, ten turns played, level", true, 11, 3, 3, true},
        {"To Win, ten turns played, level", false, 11, 3, 3, false},
        {"To Win, ten turns played, side 0 ahead", false, 11, 3, 2, true},
        {"To Win, side 0 scores in turn 11", false, 12, 4, 3, false},
        {"To Win, side 1 fails in turn 12", false, 13, 4, 3, true},
        {"To Win, side 1 scores in turn 12", false, 13, 4, 4, false},
        {"To Win, four turns each, side 1 ahead", false, 9, 0, 4, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(oracle::MatchOver(c.fiveShots, c.nextTurn, c.goals0, c.goals1), c.over) << c.name;
    }
    struct Turns {
        std::int32_t nextTurn, played0, played1, toPlay;
    };
    for (const Turns& c :
         {Turns{1, 0, 0, 0}, Turns{2, 1, 0, 1}, Turns{11, 5, 5, 0}, Turns{16, 8, 7, 1}}) {
        EXPECT_EQ(oracle::TurnsPlayed(0, c.nextTurn), c.played0) << "before turn " << c.nextTurn;
        EXPECT_EQ(oracle::TurnsPlayed(1, c.nextTurn), c.played1) << "before turn " << c.nextTurn;
        EXPECT_EQ(oracle::SideToPlay(c.nextTurn), c.toPlay) << "turn " << c.nextTurn;
    }
}

TEST(Oracles, PointsAndPlacesOfATournament) {
    struct Match {
        std::int32_t own, other, points;
    };
    // Own goals, and 10 more for a win, 5 more for a draw.
    for (const Match& c :
         {Match{3, 1, 13}, Match{1, 3, 1}, Match{2, 2, 7}, Match{0, 0, 5}, Match{0, 4, 0}}) {
        EXPECT_EQ(oracle::Points(c.own, c.other), c.points) << c.own << ":" << c.other;
    }
    // Teams 2 and 3 level at the top: the lower index is ahead.
    const oracle::Totals totals{0, 20, 30, 30, 5, 10, 0};
    const oracle::Totals places{0, 3, 1, 2, 5, 4, 6};
    EXPECT_EQ(oracle::Places(totals), places);
    // Team 2's row: its own cell and the unplayed pairs (-1) are not booked.
    EXPECT_EQ(oracle::BookedTotal({0, 13, 99, -1, 7, -1, 0}, 2), 20);
    EXPECT_EQ(oracle::TournamentMessage(1),
              "Congratulations! You win the tournament! Your rating points: XX");
    EXPECT_EQ(oracle::TournamentMessage(4), "Tournament is over! Your result: 4 place");
}

}  // namespace
