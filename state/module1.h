#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "state/draws.h"

namespace state {

// The data every window shares for the whole run. Team indices are 1..6 (1 is the
// player's team, 2..6 computer teams; index 0 is never a team); sides are 0 and 1.
struct Module1Data {
    std::array<std::string, 7> TeamName{};
    // The number drawn for each computer team, 0..12 (its handicap); -1 for team 1.
    std::array<std::int32_t, 7> TeamNumber{};
    // Team index playing side 0 and side 1 in the running or next match.
    std::array<std::int32_t, 2> SideTeam{};
    // Stars left to each side in the running match.
    std::array<std::int32_t, 2> SideBonus{};
    // True: "Game: 5 shoots"; false: "Game: To Win!".
    bool FiveShotsMode = false;
    // 1 while a tournament is played, 0 for a single match.
    std::int32_t TournamentMode = 0;
    // Goals of side 0 and side 1 in the match that just ended.
    std::array<std::int32_t, 2> LastScore{};
    // Set once the tournament has sent the player into a match; never cleared.
    bool BackFromMatch = false;
    // Stars each team keeps between tournament matches.
    std::array<std::int32_t, 7> TeamBonus{};
    // (tour 0..5, slot 0..5): slot 2m is match m's home team, 2m+1 its away team.
    std::array<std::array<std::int32_t, 6>, 6> Schedule{};
    // (i, j): points team i earned against team j, -2 on the diagonal, -1 while unplayed;
    // (i, 0): total of team i; (0, j): place of team j.
    std::array<std::array<std::int32_t, 7>, 7> Standings{};
};

// The one instance; every run starts from the values above.
extern Module1Data Module1;

// Draws the tournament's five computer teams: five different numbers 0..12 named "Ko-n".
// A number already taken is drawn again.
void PickOpponents(const WholeDraw& draw);

}  // namespace state
