#include "platform/sound/waveforms.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::sound {

namespace {

// One voice of a sound: a tone gliding from `from` to `to` Hz, or noise when both are
// zero, shaped by a quick rise and an exponential fall.
struct Voice {
    double start;                      // s from the sound's start
    double length;                     // s
    double from;                       // Hz
    double to;                         // Hz
    double level;                      // relative to the sound's other voices
    double fall;                       // time constant of the decay, s
    double second = 0.0;               // the level of the second harmonic, relative to the first
    double third = 0.0;                // and of the third
    double smooth = 0.0;               // noise only: 0 leaves it white, toward 1 it grows darker
    std::uint32_t seed = 0x2545F491u;  // noise only: each noise its own
};

constexpr double kRise = 0.003;
// A voice ends by fading over this long, never with a click.
constexpr double kFade = 0.006;
// A third of the full scale: a kick, its star and its result heard at once never clip.
constexpr double kPeak = 10922.0;

std::vector<Voice> VoicesOf(Sound sound) {
    switch (sound) {
        case Sound::Kick:
            // A dull thud with the slap of the boot: low, short and first of all.
            return {{0.0, 0.09, 170, 55, 1.0, 0.035}, {0.0, 0.02, 0, 0, 0.25, 0.005, 0, 0, 0.6}};
        case Sound::Goal:
            // Rising major notes, the last one ringing.
            return {{0.00, 0.11, 523.25, 523.25, 1.0, 0.12, 0.3},
                    {0.09, 0.11, 659.25, 659.25, 1.0, 0.12, 0.3},
                    {0.18, 0.11, 783.99, 783.99, 1.0, 0.12, 0.3},
                    {0.27, 0.22, 1046.5, 1046.5, 1.0, 0.15, 0.3}};
        case Sound::Catch:
            // Two hollow notes falling: the ball held.
            return {{0.00, 0.13, 329.63, 329.63, 1.0, 0.07, 0, 0.45},
                    {0.12, 0.16, 261.63, 261.63, 1.0, 0.08, 0, 0.45}};
        case Sound::Miss:
            // A long glide down: the groan of the crowd.
            return {{0.0, 0.45, 466.16, 220.0, 1.0, 0.3, 0.35}};
        case Sound::Short:
            // The ball rolling to a stop on the grass.
            return {{0.0, 0.3, 0, 0, 1.0, 0.12, 0, 0, 0.93}};
        case Sound::Skip:
            // Two dry ticks, high and neutral.
            return {{0.00, 0.05, 1396.9, 1396.9, 1.0, 0.015},
                    {0.09, 0.05, 1396.9, 1396.9, 1.0, 0.015}};
        case Sound::StarSpent:
            // A small bell.
            return {{0.0, 0.25, 1567.98, 1567.98, 1.0, 0.07},
                    {0.0, 0.25, 2349.32, 2349.32, 0.5, 0.05}};
        case Sound::MatchWon:
            return {{0.00, 0.11, 587.33, 587.33, 1.0, 0.15, 0, 0.2},
                    {0.10, 0.11, 739.99, 739.99, 1.0, 0.15, 0, 0.2},
                    {0.20, 0.11, 880.0, 880.0, 1.0, 0.15, 0, 0.2},
                    {0.30, 0.20, 1174.66, 1174.66, 1.0, 0.2, 0, 0.2}};
        case Sound::MatchDrawn:
            // The same note twice: neither up nor down.
            return {{0.00, 0.17, 440.0, 440.0, 1.0, 0.12, 0.25},
                    {0.20, 0.20, 440.0, 440.0, 1.0, 0.12, 0.25}};
        case Sound::MatchLost:
            return {{0.00, 0.17, 349.23, 349.23, 1.0, 0.15, 0.3},
                    {0.16, 0.17, 311.13, 311.13, 1.0, 0.15, 0.3},
                    {0.32, 0.18, 277.18, 277.18, 1.0, 0.15, 0.3}};
        case Sound::TournamentEnd:
            // A full chord that stays.
            return {{0.0, 0.5, 622.25, 622.25, 1.0, 0.3, 0.15},
                    {0.0, 0.5, 783.99, 783.99, 0.8, 0.3, 0.15},
                    {0.0, 0.5, 932.33, 932.33, 0.8, 0.3, 0.15}};
        case Sound::SoundOn:
            return {{0.0, 0.12, 700, 1400, 1.0, 0.2}};
        case Sound::SoundOff:
            return {{0.0, 0.12, 1400, 700, 1.0, 0.2}};
    }
    return {};
}

double Envelope(const Voice& voice, double t) {
    const double rise = std::min(1.0, t / kRise);
    const double fade = std::clamp((voice.length - t) / kFade, 0.0, 1.0);
    return rise * fade * std::exp(-t / voice.fall);
}

// A fixed seed: the same noise on every run, so that a test can look for it.
std::uint32_t NextNoise(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

void AddVoice(const Voice& voice, std::vector<double>& mix) {
    const auto first = static_cast<std::size_t>(std::lround(voice.start * kSampleRate));
    const auto count = static_cast<std::size_t>(std::lround(voice.length * kSampleRate));
    if (mix.size() < first + count) mix.resize(first + count, 0.0);
    std::uint32_t noise = voice.seed;
    double smoothed = 0.0;
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double value = 0.0;
        if (voice.from == 0.0) {
            const double white = static_cast<double>(NextNoise(noise)) / 2147483648.0 - 1.0;
            smoothed = voice.smooth * smoothed + (1.0 - voice.smooth) * white;
            value = voice.smooth == 0.0 ? white : smoothed / (1.0 - voice.smooth) * 0.25;
        } else {
            // The pitch glides linearly; the phase is its running sum, so no step shows.
            const double hz = voice.from + (voice.to - voice.from) * t / voice.length;
            phase += 2.0 * std::numbers::pi * hz / kSampleRate;
            value = std::sin(phase) + voice.second * std::sin(2.0 * phase) +
                    voice.third * std::sin(3.0 * phase);
        }
        mix[first + i] += voice.level * Envelope(voice, t) * value;
    }
}

}  // namespace

std::vector<std::int16_t> Waveform(Sound sound) {
    std::vector<double> mix;
    for (const Voice& voice : VoicesOf(sound)) AddVoice(voice, mix);
    double peak = 0.0;
    for (double v : mix) peak = std::max(peak, std::abs(v));
    std::vector<std::int16_t> samples(mix.size());
    const double scale = peak > 0.0 ? kPeak / peak : 0.0;
    std::transform(mix.begin(), mix.end(), samples.begin(),
                   [scale](double v) { return static_cast<std::int16_t>(std::lround(v * scale)); });
    return samples;
}

std::string SoundName(Sound sound) {
    switch (sound) {
        case Sound::Kick:
            return "kick";
        case Sound::Goal:
            return "goal";
        case Sound::Catch:
            return "catch";
        case Sound::Miss:
            return "miss";
        case Sound::Short:
            return "short";
        case Sound::Skip:
            return "skip";
        case Sound::StarSpent:
            return "star-spent";
        case Sound::MatchWon:
            return "match-won";
        case Sound::MatchDrawn:
            return "match-drawn";
        case Sound::MatchLost:
            return "match-lost";
        case Sound::TournamentEnd:
            return "tournament-end";
        case Sound::SoundOn:
            return "sound-on";
        case Sound::SoundOff:
            return "sound-off";
    }
    return "unknown";
}

}  // namespace platform::sound
