#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tournament {

// What a screen reader says for the tournament window's captions: "Tour #2" is said
// "Tour 2", and a match line "Honduras VS Ko-7 (3:2)" is said "Honduras versus Ko 7,
// 3 to 2", a line each, as words. The captions stay as the player sees them.
std::string SpokenTour(const std::string& caption);

// What the tournament window is, after its caption.
inline constexpr const char* kSpokenTournamentWindow = "tournament standings";

// The tour's list as one announcement: "Tour 2 results. Honduras versus Ko 7, 3 to 2.
// Ra versus Bo, 0 to 10".
std::string SpokenTourNews(const std::string& caption);
// The player's standing after a tour: "Honduras place 2 of 6, 15 points".
std::string SpokenPlace(const std::string& team, std::int32_t place, std::int32_t points);
// A row of the standings, in the order it is drawn: "Honduras - 1 25 X 15 ..." reads
// as "Honduras, place 1, total 25 points. 15 against Ko 7, not played against Ra, ...".
struct StandingsCell {
    std::string opponent;
    // -1 while the match is not played.
    std::int32_t points = -1;
};
std::string SpokenStandingsRow(const std::string& team, std::int32_t place, std::int32_t total,
                               const std::vector<StandingsCell>& cells);
// The button has been renamed: "Button now reads End tour".
std::string SpokenButtonNow(const std::string& caption);

}  // namespace tournament
