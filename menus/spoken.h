#pragma once

#include <string>

// What a screen reader says for the menus' captions where the caption alone would be
// read badly. The captions stay as the player sees them.
namespace menus {

// "Honduras VS Enemy-7" is said "Honduras versus Enemy-7".
std::string SpokenMatchLine(const std::string& caption);
// The mode link says what it is and that it changes: "Game: 5 shoots" is said
// "Game mode: 5 shoots, activate to change".
std::string SpokenModeLink(const std::string& caption);

}  // namespace menus
