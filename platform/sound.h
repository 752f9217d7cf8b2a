#pragma once

#include <cstdint>

namespace platform {

class Form;

// The game's sounds, one for each event a player hears.
enum class Sound {
    Kick,  // any kick, the player's or the computer's
    Goal,
    Catch,  // the keeper holds the ball
    Miss,
    Short,  // the ball stopped on the pitch: the turn stays open
    Skip,
    StarSpent,  // a further kick paid with a bonus star
    MatchWon,   // from the player's side
    MatchDrawn,
    MatchLost,
    TournamentEnd,
    SoundOn,  // the confirmation of M
    SoundOff,
};

inline constexpr std::int32_t kSoundCount = 13;

// Starts the sound of an event now, over any still playing: the window calls it in the
// handler that draws what the sound belongs to, so that both reach the player together.
// Silent while sound is off, and where there is no sound server or device.
void PlaySound(Sound sound);

// Sound is on from the start unless the player chose otherwise.
bool SoundIsOn();
void SetSoundOn(bool on);

// M in any window (Ctrl+M in a text box, which takes the letter): sound off or on,
// confirmed by a short sound and told to a screen reader from `window`.
void ToggleSound(const Form& window);

}  // namespace platform
