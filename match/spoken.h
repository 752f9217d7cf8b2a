#pragma once

#include <string>

// What a screen reader says for the match window's captions. The captions stay as the
// player sees them; these are their words.
namespace match {

// The result banner as a word: "G O A L ! ! !" is said "Goal!".
std::string SpokenBanner(const std::string& caption);
// The star line by its count: " * * *" is said "3 bonus stars".
std::string SpokenStars(const std::string& caption);
// The score line: "2:1 (3:2)" is said "Score 2 to 1, turns 3 and 2".
std::string SpokenScore(const std::string& caption);
// The shooting side's name: "Honduras" is said "Honduras to shoot".
std::string SpokenShooter(const std::string& caption);

}  // namespace match
