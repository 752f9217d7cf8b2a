/*
 * Checks the tournament rules: the schedule, the standings, the points for a match, the ranking
 * and the simulated goals. The table functions take a table and return a new one, so the tests
 * plant recognisable values first and then look at what was written and what was left. Team
 * numbers run from 1 to 6, and index 0 has a role of its own, such as the totals in column 0 of
 * the standings. SimulateGoals takes its source of chance as an argument, which lets one test
 * script the draws and another use the platform's generator.
 */
#include "tournament/rules.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime.h"
#include "platform/virtual_runtime.h"

namespace {

// Six teams form 15 pairs, just as many as five tours of three matches hold, so no pair may
// repeat. Slots 2m and 2m + 1 of a tour are one match.
TEST(Schedule, EveryPairMeetsOnceEveryTeamPlaysEachTourPlayerAlwaysAtHomeFirst) {
    const tournament::ScheduleTable schedule = tournament::FillSchedule({});
    std::set<std::pair<std::int32_t, std::int32_t>> pairs;
    for (std::int32_t tour = 1; tour <= 5; ++tour) {
        SCOPED_TRACE("tour " + std::to_string(tour));
        const auto& slots = schedule[tour];
        EXPECT_EQ(slots[0], 1);
        std::set<std::int32_t> teams(slots.begin(), slots.end());
        // Six slots holding six different numbers also means that no team plays twice in a tour.
        EXPECT_EQ(teams, (std::set<std::int32_t>{1, 2, 3, 4, 5, 6}));
        for (std::int32_t m = 0; m < 3; ++m) {
            const std::int32_t a = slots[2 * m], b = slots[2 * m + 1];
            // Ordering the pair makes 2 against 5 and 5 against 2 the same meeting, so a return
            // match counts as a repeat.
            EXPECT_TRUE(pairs.insert({std::min(a, b), std::max(a, b)}).second)
                << a << " and " << b << " meet twice";
        }
    }
    EXPECT_EQ(pairs.size(), 15u);
    // The same input must give the same table again; the schedule leaves nothing to chance.
    EXPECT_EQ(tournament::FillSchedule({}), schedule);
    EXPECT_EQ(schedule[0], (std::array<std::int32_t, 6>{}));
}

// Only tours 1..5 are the schedule's own: whatever tour 0 holds stays, and the tours it
// writes do not depend on what was there before.
TEST(Schedule, WritesToursOneToFiveAndLeavesTourZeroAsItWas) {
    tournament::ScheduleTable planted{};
    // 77 is no team number, so a slot left unwritten would differ from the fresh table, where it
    // would hold 0.
    for (auto& tour : planted) tour.fill(77);
    planted[0] = {9, -3, 0, 41, 6, 12};
    const tournament::ScheduleTable filled = tournament::FillSchedule(planted);
    EXPECT_EQ(filled[0], planted[0]);
    const tournament::ScheduleTable fresh = tournament::FillSchedule({});
    for (std::int32_t tour = 1; tour <= 5; ++tour) {
        SCOPED_TRACE("tour " + std::to_string(tour));
        EXPECT_EQ(filled[tour], fresh[tour]);
        EXPECT_NE(filled[tour], planted[tour]);
    }
}

TEST(Standings, ResetMarksOwnCellsUnplayedPairsAndZeroTotalsAndLeavesPlacesAlone) {
    tournament::StandingsTable before{};
    // 99 is a value the reset does not write, so it shows which cells were left untouched.
    for (auto& row : before) row.fill(99);
    const tournament::StandingsTable s = tournament::ResetStandings(before);
    for (std::int32_t i = 1; i <= 6; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(s[i][0], 0);
        for (std::int32_t j = 1; j <= 6; ++j)
            EXPECT_EQ(s[i][j], i == j ? -2 : -1) << "column " << j;
    }
    // Row 0 must come back whole, its column 0 included.
    for (std::int32_t j = 0; j <= 6; ++j) EXPECT_EQ(s[0][j], 99);
}

TEST(AwardPoints, OwnGoalsPlusTenForAWinOrFiveForADrawCellsSetTotalsAdded) {
    struct Row {
        const char* name;
        std::int32_t home, away, homeGoals, awayGoals, homePoints, awayPoints;
    };
    const Row rows[] = {
        {"home win 3:2", 1, 2, 3, 2, 13, 2}, {"goalless draw", 4, 6, 0, 0, 5, 5},
        {"scoring draw", 3, 5, 2, 2, 7, 7},  {"away win 0:4", 2, 5, 0, 4, 0, 14},
        {"biggest win", 6, 1, 5, 0, 15, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        tournament::StandingsTable before = tournament::ResetStandings({});
        // Earlier matches already stand in the totals.
        before[row.home][0] = 20;
        // Totals that differ from zero and from each other show that points are added, not stored
        // over them: the 3:2 home win must give 20 + 13 = 33 and 7 + 2 = 9.
        before[row.away][0] = 7;
        const tournament::StandingsTable s =
            tournament::AwardPoints(before, row.home, row.away, row.homeGoals, row.awayGoals);
        EXPECT_EQ(s[row.home][row.away], row.homePoints);
        EXPECT_EQ(s[row.away][row.home], row.awayPoints);
        EXPECT_EQ(s[row.home][0], 20 + row.homePoints);
        EXPECT_EQ(s[row.away][0], 7 + row.awayPoints);
        // Of the 36 cells, 6 are a team's own and hold -2, which leaves 30 unplayed. One match
        // books two of them, so 28 must remain; fewer would mean that another pair's cell was
        // overwritten.
        std::int32_t unplayed = 0;
        for (std::int32_t i = 1; i <= 6; ++i) {
            for (std::int32_t j = 1; j <= 6; ++j) unplayed += s[i][j] == -1 ? 1 : 0;
        }
        EXPECT_EQ(unplayed, 28);
    }
}

TEST(Ranking, HigherTotalFirstAndTheLowerTeamIndexWinsATie) {
    struct Row {
        const char* name;
        std::array<std::int32_t, 6> totals;
        std::array<std::int32_t, 6> places;
    };
    // In the first row teams 2 and 4 share 35 and take places 1 and 2 in index order, then teams 1
    // and 3 share 20 and take 3 and 4. In the last row the four teams on 40 fill places 1 to 4.
    const Row rows[] = {
        {"ties at 20 and 35", {20, 35, 20, 35, 10, 0}, {3, 1, 4, 2, 5, 6}},
        {"before any match", {0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}},
        {"reversed", {0, 10, 20, 30, 40, 50}, {6, 5, 4, 3, 2, 1}},
        {"player tied for first", {40, 12, 40, 40, 3, 40}, {1, 5, 2, 3, 6, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        tournament::StandingsTable standings = tournament::ResetStandings({});
        // The arrays of a row start at 0 and the teams at 1, hence t - 1. The totals are planted
        // straight into column 0, with no matches behind them.
        for (std::int32_t t = 1; t <= 6; ++t) standings[t][0] = row.totals[t - 1];
        const tournament::TeamValues totals = tournament::Totals(standings);
        const tournament::TeamValues places = tournament::RankTeams(totals);
        EXPECT_EQ(places[0], 0);
        for (std::int32_t t = 1; t <= 6; ++t) {
            EXPECT_EQ(places[t], row.places[t - 1]) << "team " << t;
            EXPECT_EQ(totals[t], row.totals[t - 1]) << "team " << t;
        }
    }
}

TEST(SimulateGoals, ThreeChancesBelowThreeQuartersAndTwoBelowThreeTenths) {
    // The largest float below each threshold, to test the edge exactly: a draw equal to the
    // threshold must miss, and the next one down must score.
    const float belowThreeQuarters = std::nextafter(0.75f, 0.0f);
    const float belowThreeTenths = std::nextafter(0.3f, 0.0f);
    struct Row {
        const char* name;
        std::vector<float> draws;
        std::int32_t goals;
    };
    const std::vector<Row> rows = {
        {"nothing below the thresholds", {0.75f, 0.75f, 0.75f, 0.3f, 0.3f}, 0},
        {"just below both thresholds",
         {belowThreeQuarters, belowThreeQuarters, belowThreeQuarters, belowThreeTenths,
          belowThreeTenths},
         5},
        {"lowest draws", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 5},
        {"highest draws", {0.99999994f, 0.99999994f, 0.99999994f, 0.99999994f, 0.99999994f}, 0},
        // 0.5 counts in the first three chances but not in the last two.
        {"half everywhere", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 3},
        {"only the late chances", {0.9f, 0.9f, 0.9f, 0.1f, 0.1f}, 2},
        {"one of each kind", {0.75f, 0.2f, 0.8f, 0.3f, 0.29f}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::size_t next = 0;
        // Hands out the draws in order. A call too many fails the test and returns 0 instead of
        // reading past the end of the vector.
        const auto scripted = [&]() -> float {
            if (next == row.draws.size()) {
                ADD_FAILURE() << "more draws than scripted";
                return 0.0f;
            }
            return row.draws[next++];
        };
        EXPECT_EQ(tournament::SimulateGoals(scripted), row.goals);
        // All five draws must be used whatever they yield, so a version that stops early fails
        // even with the right goals.
        EXPECT_EQ(next, row.draws.size());
    }
}

TEST(SimulateGoals, AveragesTwoPointEightFiveAndStaysWithinNoneToFive) {
    platform::VirtualRuntime rt;
    // The goals are a sum of Binomial(3, 0.75) and Binomial(2, 0.3): mean 2.85, variance
    // 3 * 0.75 * 0.25 + 2 * 0.3 * 0.7 = 0.9825. Over n draws the mean's standard error is
    // sqrt(0.9825 / n), about 0.0022 for n = 200000; the bound below is five of them.
    constexpr std::int32_t kDraws = 200000;
    // Comes to about 0.011, so the average has to lie between roughly 2.839 and 2.861.
    const double bound = 5.0 * std::sqrt(0.9825 / kDraws);
    std::array<std::int64_t, 6> seen{};
    std::int64_t sum = 0;
    for (std::int32_t i = 0; i < kDraws; ++i) {
        if (i % 1000 == 0) rt.Advance(17);  // the clock moves on now and then, as in play
        // Reseeds before every simulation, so the average tests the seeding from the clock
        // together with the thresholds.
        platform::Random::Reseed(platform::Clock::Seconds());
        const std::int32_t goals = tournament::SimulateGoals(platform::Random::Next);
        // These two stop the test at once, because goals is used as an index into the six counters
        // just below.
        ASSERT_GE(goals, 0);
        ASSERT_LE(goals, 5);
        ++seen[goals];
        sum += goals;
    }
    EXPECT_NEAR(static_cast<double>(sum) / kDraws, 2.85, bound);
    // P(5) = 0.75^3 * 0.3^2, about 3.8 %: every count turns up.
    for (std::int32_t g = 0; g <= 5; ++g) EXPECT_GT(seen[g], 0) << g << " goals never came";
    // Five draws for each simulation make 1,000,000 in all, so the reseeding must not count as a
    // draw.
    EXPECT_EQ(rt.Draws(), 5 * static_cast<std::int64_t>(kDraws));
}

}  // namespace
