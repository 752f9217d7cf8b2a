// The game's sounds as the synthesis makes them: short, never clipping, starting at
// once, ending without a click, and each unlike every other, so that a player tells
// them apart and a recording shows which one played.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sound/waveforms.h"
#include "support/sound_match.h"

namespace {

using platform::Sound;
using platform::sound::kSampleRate;
using platform::sound::SoundName;
using platform::sound::Waveform;

std::vector<Sound> AllSounds() {
    std::vector<Sound> sounds;
    for (std::int32_t i = 0; i < platform::kSoundCount; ++i)
        sounds.push_back(static_cast<Sound>(i));
    return sounds;
}

TEST(Waveforms, EachIsShortStartsAtOnceAndEndsQuietly) {
    for (Sound sound : AllSounds()) {
        SCOPED_TRACE(SoundName(sound));
        const std::vector<std::int16_t> samples = Waveform(sound);
        ASSERT_FALSE(samples.empty());
        EXPECT_LE(samples.size(), static_cast<std::size_t>(kSampleRate / 2));
        std::int32_t peak = 0;
        for (std::int16_t s : samples)
            peak = std::max(peak, std::abs(static_cast<std::int32_t>(s)));
        // A third of the full scale at most, so that three sounds at once do not clip;
        // loud enough to hear at the desktop's volume.
        EXPECT_LE(peak, 32767 / 3);
        EXPECT_GE(peak, 32767 / 3 - 100);
        // Heard with its frame: a tenth of its peak within the first 2 ms.
        const auto loud = std::find_if(samples.begin(), samples.end(), [peak](std::int16_t s) {
            return std::abs(static_cast<std::int32_t>(s)) * 10 >= peak;
        });
        EXPECT_LE(loud - samples.begin(), kSampleRate / 500);
        // No click as it stops.
        EXPECT_LE(std::abs(static_cast<std::int32_t>(samples.back())), peak / 100);
    }
}

TEST(Waveforms, SameOnEveryRun) {
    for (Sound sound : AllSounds()) {
        SCOPED_TRACE(SoundName(sound));
        EXPECT_EQ(Waveform(sound), Waveform(sound));
    }
}

// Whatever the offset between them, no sound looks like another at its own level:
// the recorded test tells each from the others by this score.
TEST(Waveforms, NoneShowsInAnother) {
    const std::vector<Sound> sounds = AllSounds();
    for (Sound pattern : sounds) {
        const std::vector<double> wanted = sound_match::ToDouble(Waveform(pattern));
        for (Sound other : sounds) {
            if (other == pattern) continue;
            SCOPED_TRACE(SoundName(pattern) + " in " + SoundName(other));
            // The other sound with room on both sides, for every offset.
            std::vector<double> signal(wanted.size(), 0.0);
            const std::vector<double> heard = sound_match::ToDouble(Waveform(other));
            signal.insert(signal.end(), heard.begin(), heard.end());
            signal.resize(signal.size() + wanted.size(), 0.0);
            const std::vector<double> scores = sound_match::MatchScores(signal, wanted);
            const auto [low, high] = std::minmax_element(scores.begin(), scores.end());
            EXPECT_LT(std::max(-*low, *high), 0.35);
        }
    }
}

// The finder itself, on sounds laid into silence and on top of each other as the game
// plays them: each at its start, none more.
TEST(Waveforms, FinderFindsEachSoundWhereItStarts) {
    std::vector<std::vector<double>> patterns;
    for (Sound sound : AllSounds()) patterns.push_back(sound_match::ToDouble(Waveform(sound)));
    struct Placed {
        Sound sound;
        std::int64_t start;
    };
    const std::vector<Placed> placed{
        {Sound::Kick, 1000},       {Sound::Goal, 1000},    {Sound::Kick, 40000},
        {Sound::StarSpent, 40000}, {Sound::Catch, 40010},  {Sound::Skip, 70000},
        {Sound::Kick, 100000},     {Sound::Short, 100000}, {Sound::MatchLost, 130000},
    };
    std::vector<double> signal(160000, 0.0);
    for (const Placed& p : placed) {
        const std::vector<double>& wave = patterns[static_cast<std::size_t>(p.sound)];
        for (std::size_t i = 0; i < wave.size(); ++i)
            signal[static_cast<std::size_t>(p.start) + i] += wave[i];
    }
    const auto found = sound_match::FindAll(signal, patterns, kSampleRate, 0.7);
    EXPECT_EQ(found.size(), placed.size());
    // Sounds that start together disturb each other's peak by a few samples at most.
    for (const Placed& p : placed) {
        SCOPED_TRACE(SoundName(p.sound) + " at " + std::to_string(p.start));
        EXPECT_EQ(std::count_if(found.begin(), found.end(),
                                [&p](const sound_match::Found& f) {
                                    return f.pattern == static_cast<std::size_t>(p.sound) &&
                                           std::abs(f.start - p.start) <= kSampleRate / 500;
                                }),
                  1);
    }
}

}  // namespace
