// Lists the game's sounds found in a recording, one line each in the order they start:
// the start in milliseconds from the recording's start, the sound's name and how
// strongly it shows (1 is the sound at its own level). The recording is raw 16-bit
// little-endian mono at the sounds' own rate, as parec writes it.
// Usage: find_sounds RECORDING.raw
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/sound/waveforms.h"
#include "support/sound_match.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: find_sounds RECORDING.raw\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    if (!in.eof() && !in) {
        std::fprintf(stderr, "find_sounds: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<double> signal(bytes.size() / 2);
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 * i]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
        signal[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    }
    std::vector<std::vector<double>> patterns;
    for (std::int32_t i = 0; i < platform::kSoundCount; ++i) {
        patterns.push_back(
            sound_match::ToDouble(platform::sound::Waveform(static_cast<platform::Sound>(i))));
    }
    using platform::sound::kSampleRate;
    for (const auto& found : sound_match::FindAll(signal, patterns, kSampleRate, 0.6)) {
        std::printf("%.1f %s %.2f\n", static_cast<double>(found.start) * 1000.0 / kSampleRate,
                    platform::sound::SoundName(static_cast<platform::Sound>(found.pattern)).c_str(),
                    found.score);
    }
    return 0;
}
