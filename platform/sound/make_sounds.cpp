// Writes the game's sounds as WAVE files into the folder given, at build time, for the
// toolkit's resources: the sounds are the synthesis's, never a file from elsewhere.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/sound/waveforms.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds FOLDER\n");
        return 2;
    }
    using platform::Sound;
    for (std::int32_t i = 0; i < platform::kSoundCount; ++i) {
        const auto sound = static_cast<Sound>(i);
        const std::string path =
            std::string(argv[1]) + "/" + platform::sound::SoundName(sound) + ".wav";
        const auto bytes = platform::sound::WaveFile(platform::sound::Waveform(sound));
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
