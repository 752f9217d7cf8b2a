#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound.h"

namespace platform::sound {

// Mono, 16 bits a sample: what every sound server plays without a second thought.
inline constexpr std::int32_t kSampleRate = 44100;

// The sound of an event, made by our own synthesis: tones, noise and envelopes, the
// same on every run (the noise comes from a fixed seed). Each lasts at most half a
// second and peaks at a third of the full scale, so that three at once never clip.
std::vector<std::int16_t> Waveform(Sound sound);

// A file name for the sound, without folder or suffix: "goal", "star-spent".
std::string SoundName(Sound sound);

}  // namespace platform::sound
