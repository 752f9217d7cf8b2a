#pragma once

// What "New tournament" leaves behind, and random scripts that make a computer team
// score a chosen number of goals.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "state/module1.h"
#include "tournament/rules.h"

namespace tournament_test {

// The standings table prints nine texts in each of its six rows: the team's name, its
// place, its six cells and its total.
inline constexpr std::size_t kStandingsTexts = 6 * (1 + 1 + 6 + 1);

inline void NewTournament(const std::string& playerName) {
    state::Module1 = {};
    auto& module = state::Module1;
    module.TeamName = {"", playerName, "Ko-7", "Ko-0", "Ko-12", "Ko-3", "Ko-9"};
    module.TeamNumber = {0, -1, 7, 0, 12, 3, 9};
    module.TournamentMode = 1;
    module.FiveShotsMode = true;
    module.Schedule = tournament::FillSchedule(module.Schedule);
    module.Standings = tournament::ResetStandings(module.Standings);
}

// The five draws of one simulated team that give exactly `goals` (0..5): the first
// three chances count below 0.75, the last two below 0.3.
inline std::vector<float> DrawsFor(std::int32_t goals) {
    std::vector<float> draws;
    for (std::int32_t i = 0; i < 3; ++i) draws.push_back(i < goals ? 0.5f : 0.9f);
    for (std::int32_t i = 0; i < 2; ++i) draws.push_back(3 + i < goals ? 0.1f : 0.5f);
    return draws;
}

// Draws for the teams of the simulated matches of one tour, in the order they are
// simulated: home then away of match 1, then of match 2.
inline std::vector<float> DrawsForTour(const std::vector<std::int32_t>& goals) {
    std::vector<float> draws;
    for (std::int32_t g : goals) {
        const auto team = DrawsFor(g);
        draws.insert(draws.end(), team.begin(), team.end());
    }
    return draws;
}

}  // namespace tournament_test
