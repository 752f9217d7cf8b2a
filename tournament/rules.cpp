/*
 * Computes the tournament's tables without keeping any state: each function returns a new value,
 * so a caller must store the result. AwardPoints builds up the totals in column 0, Totals copies
 * them out and RankTeams turns them into places.
 */
#include "tournament/rules.h"

#include <array>
#include <utility>

#include "platform/runtime.h"

namespace tournament {

namespace {

constexpr std::int32_t kTeams = 6;
constexpr std::int32_t kTours = 5;

// Slot by slot: match m of a tour is slot 2m (home) against slot 2m+1 (away).
constexpr std::array<std::array<std::int32_t, 6>, kTours> kSchedule{{
    {1, 2, 3, 4, 5, 6},
    {1, 3, 4, 6, 2, 5},
    {1, 4, 2, 6, 3, 5},
    {1, 5, 2, 4, 3, 6},
    {1, 6, 2, 3, 4, 5},
}};

constexpr std::int32_t kWinBonus = 10;
constexpr std::int32_t kDrawBonus = 5;

// A 3:2 match gives 13 and 2 points, a 2:2 draw 7 to each side.
std::int32_t MatchPoints(std::int32_t ownGoals, std::int32_t otherGoals) {
    if (ownGoals > otherGoals) return ownGoals + kWinBonus;
    if (ownGoals == otherGoals) return ownGoals + kDrawBonus;
    return ownGoals;
}

// Index 0 must be refused: row 0 holds the places and column 0 the totals.
bool IsTeam(std::int32_t team) {
    return team >= 1 && team <= kTeams;
}

}  // namespace

ScheduleTable FillSchedule(ScheduleTable schedule) {
    for (std::int32_t tour = 1; tour <= kTours; ++tour) {
        // kSchedule counts tours from 0, the table from 1.
        schedule[tour] = kSchedule[tour - 1];
    }
    return schedule;
}

StandingsTable ResetStandings(StandingsTable standings) {
    for (std::int32_t i = 1; i <= kTeams; ++i) {
        for (std::int32_t j = 1; j <= kTeams; ++j) {
            standings[i][j] = i == j ? -2 : -1;
        }
        standings[i][0] = 0;
    }
    return standings;
}

StandingsTable AwardPoints(StandingsTable standings, std::int32_t homeTeam, std::int32_t awayTeam,
                           std::int32_t homeGoals, std::int32_t awayGoals) {
    platform::Check(IsTeam(homeTeam) && IsTeam(awayTeam) && homeTeam != awayTeam,
                    "a match is between two different teams 1..6");
    const std::int32_t homePoints = MatchPoints(homeGoals, awayGoals);
    const std::int32_t awayPoints = MatchPoints(awayGoals, homeGoals);
    // Booking a match twice would add its points to the totals again, while the pairing cells
    // below would merely be overwritten.
    standings[homeTeam][0] += homePoints;
    standings[awayTeam][0] += awayPoints;
    standings[homeTeam][awayTeam] = homePoints;
    standings[awayTeam][homeTeam] = awayPoints;
    return standings;
}

TeamValues Totals(const StandingsTable& standings) {
    TeamValues totals{};
    for (std::int32_t t = 1; t <= kTeams; ++t) totals[t] = standings[t][0];
    return totals;
}

TeamValues RankTeams(const TeamValues& totals) {
    struct Row {
        std::int32_t team;
        std::int32_t total;
    };
    // Index 0 is unused so that row p holds place p.
    std::array<Row, kTeams + 1> rows{};
    for (std::int32_t p = 1; p <= kTeams; ++p) rows[p] = Row{p, totals[p]};
    // Only a strictly smaller total moves down, so equal totals keep team order.
    for (std::int32_t pass = 0; pass < kTeams - 1; ++pass) {
        // j stops at 5 so that j + 1 stays within row 6. A best team starting in row 6 climbs one
        // row per pass and reaches row 1 in the fifth, so five passes are enough.
        for (std::int32_t j = 1; j < kTeams; ++j) {
            if (rows[j].total < rows[j + 1].total) std::swap(rows[j], rows[j + 1]);
        }
    }
    TeamValues places{};
    // Turns the order round, from team by place to place by team. If teams 1 to 3 lead with 13, 20
    // and 13, their places are 2, 1 and 3.
    for (std::int32_t p = 1; p <= kTeams; ++p) places[rows[p].team] = p;
    return places;
}

std::int32_t SimulateGoals(const ChanceDraw& draw) {
    std::int32_t goals = 0;
    for (std::int32_t i = 0; i < 3; ++i) {
        // The comparison is strict, so a draw of exactly 0.75 misses. On average a team scores 3 *
        // 0.75 + 2 * 0.3 = 2.85 goals.
        if (draw() < 0.75f) ++goals;
    }
    for (std::int32_t i = 0; i < 2; ++i) {
        if (draw() < 0.3f) ++goals;
    }
    return goals;
}

}  // namespace tournament
