#pragma once

// The game's rules written again, plainly and on their own, as the reference that the
// tests and the storm hold the game to. None of them calls the game's code: a rule that
// checked the game against itself would check nothing.

#include <array>
#include <cstdint>
#include <string>

namespace support::oracle {

// What a team earns from one match: its own goals, and 10 more for a win or 5 for a draw.
std::int32_t Points(std::int32_t own, std::int32_t other);

// Whether a match is over once the turns before `nextTurn` (counted from 1 over both
// sides, side 0 on the odd ones) have been played. "5 shoots" ends when each side has had
// its five turns; "To Win!" when, after at least five turns each, both have had as many
// turns and their goals differ.
bool MatchOver(bool fiveShots, std::int32_t nextTurn, std::int32_t goals0, std::int32_t goals1);

// The turns side 0 or side 1 has played before `nextTurn`, and the side whose it is.
std::int32_t TurnsPlayed(std::int32_t side, std::int32_t nextTurn);
std::int32_t SideToPlay(std::int32_t nextTurn);

// The match window's score line: the goals of side 0 and side 1, then their turns.
std::string ScoreLine(std::int32_t goals0, std::int32_t goals1, std::int32_t turns0,
                      std::int32_t turns1);

// A star label: " *" for each star.
std::string Stars(std::int32_t stars);

// The message at the end of a match: the winner's name, or the draw.
std::string MatchMessage(std::int32_t goals0, std::int32_t goals1, const std::string& name0,
                         const std::string& name1);

// The message at the end of a tournament for the player's place.
std::string TournamentMessage(std::int32_t place);

// Teams 1..6 (index 0 unused) by their totals: each team's place is one more than the
// number of teams ahead of it, a team being ahead with a higher total, or with an equal
// total and a lower index.
using Totals = std::array<std::int32_t, 7>;
Totals Places(const Totals& totals);

// A team's total from its row of the standings: the sum of its booked cells (-1 is an
// unplayed pair, the team's own cell is skipped).
std::int32_t BookedTotal(const std::array<std::int32_t, 7>& row, std::int32_t team);

}  // namespace support::oracle
