#pragma once

#include <cstdint>
#include <string>

// What a screen reader says for the menus' captions where the caption alone would be
// read badly. The captions stay as the player sees them.
namespace menus {

// "Honduras VS Enemy-7" is said "Honduras versus Enemy-7".
std::string SpokenMatchLine(const std::string& caption);
// The mode link says what it is and that it changes: "Game: 5 shoots" is said
// "Game mode: 5 shoots, activate to change".
std::string SpokenModeLink(const std::string& caption);

// What each menu window is, after its caption.
inline constexpr const char* kSpokenNoticeWindow = "launch notice";
inline constexpr const char* kSpokenMenuWindow = "main menu";
inline constexpr const char* kSpokenSetupWindow = "match setup";

// Told as the setup window opens: "Honduras versus Enemy-7; 2 bonus stars each; game
// mode 5 shoots, G changes it".
std::string SpokenSetup(const std::string& matchLine, std::int32_t stars,
                        const std::string& modeCaption);
// The stars just chosen: "3 bonus stars each".
std::string SpokenStarsChosen(std::int32_t stars);
// The mode just flipped: "Game mode now To Win!".
std::string SpokenModeNow(const std::string& modeCaption);
// The mode link's description: the keys of this window and of the match it starts.
inline constexpr const char* kSpokenModeKey =
    "G changes the game mode. In the match, the arrows move the aim, Space kicks, "
    "A reads the aim and the ball, S skips";

}  // namespace menus
