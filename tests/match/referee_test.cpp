// The referee on its own, with no window: turn counting, the side switch, the star
// charge, the opening of a turn and both end-of-match rules.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "match/referee.h"
#include "match/shot_rules.h"
#include "platform/types.h"
#include "state/module1.h"

namespace {

using match::KickCharge;
using match::KickOutcome;
using match::NextWindow;
using match::Referee;
using match::TurnClosed;
using match::TurnOpening;
using match::TurnPlay;

// The one-letter constants let a row spell out a match turn by turn. Side 0 takes the first, third
// and fifth turns and so on, side 1 those between, so {M, G} is a goal for side 1.
enum class Turn { Goal, Catch, Miss, Skip };
constexpr Turn G = Turn::Goal;
constexpr Turn C = Turn::Catch;
constexpr Turn M = Turn::Miss;
constexpr Turn S = Turn::Skip;

// The player's team 1 as side 0 against computer team 2, no stars, "Game: 5 shoots".
class RefereeTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the referee exists before the teams are
    // filled in. Tests therefore call Load() or StartMatch() only afterwards.
    RefereeTest() {
        shared.TeamName[1] = "Honduras";
        shared.TeamName[2] = "Ko-4";
        shared.SideTeam = {1, 2};
        shared.FiveShotsMode = true;
    }

    // The first turn of a match, as the window's first showing opens it.
    TurnOpening Start() {
        referee.Load();
        return referee.StartMatch();
    }

    // One kick, then the end of the turn.
    TurnClosed Close(Turn turn) {
        // The first kick of a turn is free, so closing turns this way costs no stars. A skipped
        // turn is charged a kick first as well.
        referee.ChargeKick();
        switch (turn) {
            case Turn::Goal:
                return referee.EndShot(KickOutcome::Goal);
            case Turn::Catch:
                return referee.EndShot(KickOutcome::Catch);
            case Turn::Miss:
                return referee.EndShot(KickOutcome::Miss);
            case Turn::Skip:
                return referee.SkipShot();
        }
        // Reached only by a value outside the enum, since every named turn returns above.
        ADD_FAILURE() << "no such turn";
        return {};
    }

    // Declared before the referee, which works on this very object: the tests change it between
    // matches and read stars and the last score back from it. Members are built in order of
    // declaration, so swapping the two would hand the referee an object not yet built.
    state::Module1Data shared;
    Referee referee{shared};
};

TEST_F(RefereeTest, EachTurnCountsPassesTheSideOnAndWritesTheScoreLine) {
    struct Row {
        Turn turn;
        const char* scoreLine;
        match::Banner banner;
    };
    // The line reads goals first, then turns taken in brackets. The second row is side 1's miss:
    // the goals stay 1:0 and only its turn count moves, from (1:0) to (1:1).
    const Row rows[] = {
        {G, "1:0 (1:0)", {"G O A L ! ! !", platform::kRed}},
        {M, "1:0 (1:1)", {"m i s s !", platform::kBlue}},
        {C, "1:0 (2:1)", {"CATCH!", platform::kBlack}},
        {S, "1:0 (2:2)", {"skip shoot", platform::kGreen}},
        {S, "1:0 (3:2)", {"skip shoot", platform::kGreen}},
        {G, "1:1 (3:3)", {"G O A L ! ! !", platform::kRed}},
        {G, "2:1 (4:3)", {"G O A L ! ! !", platform::kRed}},
    };
    Start();
    std::int32_t turnsPlayed = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "turn " << turnsPlayed + 1);
        // Read before the turn closes, because closing it already passes the side on.
        const std::int32_t shooter = referee.Side();
        const TurnClosed closed = Close(row.turn);
        ++turnsPlayed;
        EXPECT_EQ(closed.scoreLine, row.scoreLine);
        EXPECT_EQ(closed.banner, row.banner);
        // The number is that of the turn to come: 2 once the first turn has closed.
        EXPECT_EQ(referee.ShotNumber(), turnsPlayed + 1);
        EXPECT_EQ(referee.Side(), 1 - shooter);
        EXPECT_TRUE(referee.ResultShowing());
        EXPECT_FALSE(referee.TakesInput());
        // While the result shows, input is refused. AfterBanner() clears that state and opens the
        // next turn, or returns nothing when the match is over.
        ASSERT_TRUE(referee.AfterBanner().has_value());
        EXPECT_FALSE(referee.ResultShowing());
    }
    EXPECT_EQ(referee.GoalsOf(0), 2);
    EXPECT_EQ(referee.GoalsOf(1), 1);
    // Seven turns give side 0 the first, third, fifth and seventh, hence four against three.
    EXPECT_EQ(referee.ShotsOf(0), 4);
    EXPECT_EQ(referee.ShotsOf(1), 3);
}

TEST_F(RefereeTest, BothEndRulesEndTheMatchAtTheirTurnWithTheirMessage) {
    struct Row {
        const char* name;
        bool fiveShots;
        std::vector<Turn> turns;  // the match ends after the last one, and not before
        const char* lastLine;
        // Null marks a match that is still level after its turns; lastScore is not looked at then.
        const char* message;
        std::array<std::int32_t, 2> lastScore;
    };
    // In the first row side 0 leads 4:0 after eight turns and side 1 has one left, yet the two
    // last turns are still played.
    const Row rows[] = {
        {"5 shoots: decided early, still ten turns",
         true,
         {G, M, G, M, G, M, G, M, S, S},
         "4:0 (5:5)",
         "Honduras win!",
         {4, 0}},
        {"5 shoots: a draw",
         true,
         {G, G, M, M, C, C, M, M, S, S},
         "1:1 (5:5)",
         "Game draw",
         {1, 1}},
        {"5 shoots: side 1 ahead",
         true,
         {M, M, M, M, M, M, M, M, M, G},
         "0:1 (5:5)",
         "Ko-4 win!",
         {0, 1}},
        {"to win: ahead after ten",
         false,
         {M, G, M, M, M, M, M, M, M, M},
         "0:1 (5:5)",
         "Ko-4 win!",
         {0, 1}},
        // A goal of side 0 in turn 11 waits for side 1's answer in turn 12.
        {"to win: level after ten, decided in the sixth pair",
         false,
         {M, M, M, M, M, M, M, M, M, M, G, M},
         "1:0 (6:6)",
         "Honduras win!",
         {1, 0}},
        {"to win: answered, then decided in the eighth pair",
         false,
         {G, G, M, M, M, M, M, M, M, M, G, G, S, S, M, C},
         "2:2 (8:8)",
         nullptr,
         {0, 0}},
        {"to win: side 1 takes the eighth pair",
         false,
         {G, G, M, M, M, M, M, M, M, M, G, G, S, S, M, G},
         "2:3 (8:8)",
         "Ko-4 win!",
         {2, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        shared.FiveShotsMode = row.fiveShots;
        // No match can end with this score, so a match that failed to store its result would show
        // up.
        shared.LastScore = {-1, -1};
        // One referee plays every row, and the end of a match leaves its counters standing, so
        // they have to be reset before the next row starts.
        referee.NewMatch();
        referee.StartMatch();
        // Plays every turn but the last, and after each one a next turn must open; this is what
        // catches a rule that ends the match too early.
        for (std::size_t i = 0; i + 1 < row.turns.size(); ++i) {
            Close(row.turns[i]);
            ASSERT_TRUE(referee.AfterBanner().has_value()) << "over after turn " << i + 1;
        }
        EXPECT_EQ(Close(row.turns.back()).scoreLine, row.lastLine);
        if (row.message == nullptr) {
            // Level after the pair: play goes on.
            EXPECT_TRUE(referee.AfterBanner().has_value());
            // The match is left unfinished here; NewMatch() at the top of the next row drops it.
            continue;
        }
        ASSERT_FALSE(referee.AfterBanner().has_value());
        // Asked for only once AfterBanner() has returned nothing, the sign that no further turn
        // opens.
        const match::MatchEnd end = referee.EndMatch();
        EXPECT_EQ(end.message, row.message);
        EXPECT_EQ(shared.LastScore, row.lastScore);
        // The counters still show the match while its message does.
        EXPECT_EQ(referee.ShotNumber(), static_cast<std::int32_t>(row.turns.size()) + 1);
        EXPECT_EQ(referee.GoalsOf(0), row.lastScore[0]);
    }
}

TEST_F(RefereeTest, TheEndSendsATournamentMatchBackToTheTournamentAndResetsTheCounters) {
    const struct {
        std::int32_t tournamentMode;
        NextWindow next;
    } rows[] = {{0, NextWindow::MainMenu}, {1, NextWindow::Tournament}};
    // The turns are the same for both rows, so TournamentMode is what decides the window: 0 leads
    // to the main menu, 1 to the tournament.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tournamentMode);
        shared.TournamentMode = row.tournamentMode;
        Start();
        for (Turn turn : {G, M, M, G, M, M, M, M, M, C}) {
            Close(turn);
            // Its answer is not needed here; the call takes the banner away and opens the next
            // turn where there is one.
            referee.AfterBanner();
        }
        EXPECT_EQ(referee.EndMatch().next, row.next);
        // EndMatch() alone keeps the counters for the message, so the zeros below are the work of
        // this call.
        referee.NewMatch();
        EXPECT_EQ(referee.ShotNumber(), 1);
        EXPECT_EQ(referee.Side(), 0);
        for (std::int32_t side : {0, 1}) {
            EXPECT_EQ(referee.GoalsOf(side), 0);
            EXPECT_EQ(referee.ShotsOf(side), 0);
        }
        // The next match starts afresh: its first turn closes as 1:0 (1:0).
        referee.StartMatch();
        EXPECT_EQ(Close(G).scoreLine, "1:0 (1:0)");
    }
}

TEST_F(RefereeTest, EveryKickAfterTheTurnsFirstCostsAStarUntilNoneIsLeft) {
    struct Row {
        const char* name;
        std::int32_t stars;
        std::vector<KickCharge> charges;  // of the kicks asked for, in order
        std::int32_t starsLeft;
    };
    // Opening the turn cuts the stars to five before any kick is charged, so nine stars pay for
    // five extra kicks and the seventh kick finds none left.
    const Row rows[] = {
        {"no stars", 0, {KickCharge::Free, KickCharge::NoStarLeft, KickCharge::NoStarLeft}, 0},
        {"two stars",
         2,
         {KickCharge::Free, KickCharge::Star, KickCharge::Star, KickCharge::NoStarLeft},
         0},
        {"more than five: cut to five first",
         9,
         {KickCharge::Free, KickCharge::Star, KickCharge::Star, KickCharge::Star, KickCharge::Star,
          KickCharge::Star, KickCharge::NoStarLeft},
         0},
        {"one kick only", 3, {KickCharge::Free}, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        shared.SideBonus = {row.stars, 4};
        Start();
        for (std::size_t i = 0; i < row.charges.size(); ++i) {
            EXPECT_EQ(referee.ChargeKick(), row.charges[i]) << "kick " << i + 1;
            // Holds from the first kick on, and also after a kick that found no star to pay with.
            EXPECT_TRUE(referee.ShotTaken());
        }
        EXPECT_EQ(shared.SideBonus[0], row.starsLeft);
        EXPECT_EQ(shared.SideBonus[1], 4) << "the other side pays nothing";
        // The next turn of the same side starts with a free kick again.
        referee.SkipShot();
        referee.AfterBanner();
        referee.SkipShot();
        referee.AfterBanner();
        ASSERT_EQ(referee.Side(), 0);
        EXPECT_FALSE(referee.ShotTaken());
        EXPECT_EQ(referee.ChargeKick(), KickCharge::Free);
        // The free kick of the new turn has left the stars as they were.
        EXPECT_EQ(shared.SideBonus[0], row.starsLeft);
        referee.NewMatch();
    }
}

TEST_F(RefereeTest, ATurnOpensForThePlayerOrForTheComputerWithOrWithoutAnApproach) {
    struct Row {
        const char* name;
        std::array<std::int32_t, 2> sideTeam;
        std::int32_t stars;  // of side 0, which opens the match
        TurnPlay play;
        std::int32_t starsShown;
    };
    // Team 1 is the player's. With {1, 2} it holds side 0 and opens the match; with {2, 1} or {3,
    // 1} it is side 1 and the computer opens. One star is enough for the computer to approach,
    // with none it kicks at goal.
    const Row rows[] = {
        {"the player", {1, 2}, 3, TurnPlay::Player, 3},
        {"the player, stars beyond five lost", {1, 2}, 7, TurnPlay::Player, 5},
        {"the computer, no stars", {2, 1}, 0, TurnPlay::KickAtGoal, 0},
        {"the computer, its last star", {2, 1}, 1, TurnPlay::Approach, 1},
        {"the computer, stars beyond five lost", {3, 1}, 8, TurnPlay::Approach, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        shared.SideTeam = row.sideTeam;
        // Side 1 gets more than five on purpose: the nine must survive side 0's opening and be cut
        // to five only when side 1's own turn opens, as the end of the loop checks.
        shared.SideBonus = {row.stars, 9};
        // A referee of its own for each row, so no counters or flags carry over from the row
        // before.
        Referee fresh{shared};
        fresh.Load();
        const TurnOpening opening = fresh.StartMatch();
        EXPECT_EQ(opening.side, 0);
        EXPECT_EQ(opening.play, row.play);
        EXPECT_EQ(opening.stars, row.starsShown);
        EXPECT_EQ(shared.SideBonus[0], row.starsShown);
        EXPECT_EQ(shared.SideBonus[1], 9) << "only the shooting side's stars are cut";
        const bool computer = row.play != TurnPlay::Player;
        EXPECT_EQ(fresh.ComputerTurn(), computer);
        EXPECT_EQ(fresh.TakesInput(), !computer);
        // Looked at on the computer's turns only, where it must agree with the choice of an
        // approach.
        if (computer) {
            EXPECT_EQ(fresh.UseBonus(), row.play == TurnPlay::Approach);
        }
        // Closing the turn hands the input back once the banner has gone.
        fresh.ChargeKick();
        fresh.EndShot(KickOutcome::Miss);
        // The computer's turn is over as soon as the shot has ended, even while the banner still
        // shows.
        EXPECT_FALSE(fresh.ComputerTurn());
        const std::optional<TurnOpening> next = fresh.AfterBanner();
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(next->side, 1);
        EXPECT_EQ(next->stars, 5);
        // One side is the player's and the other the computer's, so the second turn is the
        // player's exactly when the computer opened.
        EXPECT_EQ(next->play == TurnPlay::Player, computer);
    }
}

}  // namespace
