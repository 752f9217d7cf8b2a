#pragma once

#include <cstdint>
#include <string>

// What a screen reader says for the menus' captions where the caption alone would be
// read badly. The captions stay as the player sees them.
namespace menus {

// "Honduras VS Enemy-7" is said "Honduras versus Enemy 7".
std::string SpokenMatchLine(const std::string& caption);
// The mode link says what it is and that it changes: "Game: 5 shoots" is said
// "Game mode 5 shoots, activate to change".
std::string SpokenModeLink(const std::string& caption);

// What each menu window is, after its caption.
inline constexpr const char* kSpokenNoticeWindow = "launch notice";
inline constexpr const char* kSpokenMenuWindow = "main menu";
inline constexpr const char* kSpokenSetupWindow = "match setup";

// Told as the setup window opens: "Honduras versus Enemy 7. 2 bonus stars each. Game
// mode 5 shoots, G changes it".
std::string SpokenSetup(const std::string& matchLine, std::int32_t stars,
                        const std::string& modeCaption);
// The stars just chosen: "3 bonus stars each".
std::string SpokenStarsChosen(std::int32_t stars);
// The mode just flipped: "Game mode now To Win!".
std::string SpokenModeNow(const std::string& modeCaption);
// The order just changed by "Invert order": "You shoot first", "Enemy 7 shoots first".
std::string SpokenOrderNow(bool playerFirst, const std::string& otherTeam);
// The mode link's description: the keys of this window and of the match it starts.
// The two Russian captions, in Latin letters, which a voice for any language reads as
// words where it would spell the Cyrillic letter by letter.
inline constexpr const char* kSpokenLaunch = "Zapustit Kickmoor";
inline constexpr const char* kSpokenRussianTest = "Test russkoy kodirovki!";
// A letter typed into the full name box.
inline constexpr const char* kSpokenNameFull = "8 letters at most";
inline constexpr const char* kSpokenModeKey =
    "G changes the game mode. In the match, the arrows move the aim, Space kicks, "
    "A reads the aim and the ball, R the last result and the score, S skips";

}  // namespace menus
