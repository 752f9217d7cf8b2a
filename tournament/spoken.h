#pragma once

#include <string>

namespace tournament {

// What a screen reader says for the tournament window's captions: "Tour #2" is said
// "Tour 2", and a match line "Honduras VS Ko-7 (3:2)" is said "Honduras versus Ko-7,
// 3 to 2". The captions stay as the player sees them.
std::string SpokenTour(const std::string& caption);

}  // namespace tournament
