// press_latency's command line.

#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace press_latency {

// The input event that is timed.
struct Input {
    enum class Kind { Pointer, Key } kind = Kind::Pointer;
    std::uint32_t keysym = 0;
};

struct Options {
    std::int32_t presses = 200;
    Input input;
    std::int32_t frameTimeoutMs = 1000;
    std::int32_t runTimeoutS = 3600;
    std::string game;
    std::string bare;
    // The fair anchor, timed beside the bare widget when given.
    std::string fair;
    std::optional<std::string> samples;
    std::optional<std::string> dumpDir;
    std::int32_t dumpCount = 3;
    bool bareOnly = false;
    bool verbose = false;
};

void Usage();
std::optional<Options> ParseOptions(int argc, char** argv);

}  // namespace press_latency
