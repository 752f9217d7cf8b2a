#pragma once

#include <array>
#include <cstdint>
#include <functional>

// The rules of the six-team tournament, as values: the window keeps the tables in
// state::Module1 and hands them in and out.
namespace tournament {

// (tour 0..5, slot 0..5): slot 2m is match m's home team, 2m+1 its away team.
using ScheduleTable = std::array<std::array<std::int32_t, 6>, 6>;
// (i, j): points team i earned against team j, -2 on the diagonal, -1 while unplayed;
// (i, 0): total of team i; (0, j): place of team j.
using StandingsTable = std::array<std::array<std::int32_t, 7>, 7>;
// One value per team 1..6; index 0 is never a team.
using TeamValues = std::array<std::int32_t, 7>;
// One fresh r with 0 <= r < 1.
using ChanceDraw = std::function<float()>;

// `schedule` with the fixed tours 1..5 written in: every pair of teams meets once, every
// team plays once per tour, and team 1 is always the home team of match 0. Tour 0 is
// never played and is kept as given.
ScheduleTable FillSchedule(ScheduleTable schedule);

// `standings` with every pairing cell unplayed (-1), every team's own cell -2 and every
// total 0. The places are kept as given: the ranking rewrites them before they are ever
// shown.
StandingsTable ResetStandings(StandingsTable standings);

// `standings` with one finished match booked: each side earns its own goals plus 10 for
// a win or 5 for a draw. The pairing cells are set, the totals added to.
StandingsTable AwardPoints(StandingsTable standings, std::int32_t homeTeam, std::int32_t awayTeam,
                           std::int32_t homeGoals, std::int32_t awayGoals);

// The totals of row i, column 0, by team.
TeamValues Totals(const StandingsTable& standings);

// The places 1..6 by team: highest total first, and among equal totals the lower team
// index first, so the player's team wins every tie. Index 0 stays 0.
TeamValues RankTeams(const TeamValues& totals);

// The goals of one computer team in a simulated match, 0..5: three chances at 0.75 and
// two at 0.3. Always five draws.
std::int32_t SimulateGoals(const ChanceDraw& draw);

}  // namespace tournament
