#pragma once

#include <cstdint>

// The rules of the six-team tournament, on the shared tables of state::Module1.
namespace tournament {

// Writes the fixed schedule of tours 1..5: every pair of teams meets once, every team
// plays once per tour, and team 1 is always the home team of match 0.
void FillSchedule();

// Every pairing cell unplayed (-1), every team's own cell -2, every total 0. The places
// are left alone: the ranking rewrites them before they are ever shown.
void ResetStandings();

// Books one finished match: each side earns its own goals plus 10 for a win or 5 for a
// draw. The pairing cells are set, the totals added to.
void AwardPoints(std::int32_t homeTeam, std::int32_t awayTeam, std::int32_t homeGoals,
                 std::int32_t awayGoals);

// Writes the places 1..6 into row 0 of the standings: highest total first, and among
// equal totals the lower team index first, so the player's team wins every tie.
void RankTeams();

// The goals of one computer team in a simulated match, 0..5: three chances at 0.75 and
// two at 0.3. Reseeds the generator from the clock first.
std::int32_t SimulateGoals();

}  // namespace tournament
