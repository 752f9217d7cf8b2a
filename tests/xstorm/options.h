// The black-box storm's command line.

#pragma once

#include <cstdint>
#include <string>

namespace xstorm {

struct Options {
    std::string program;
    std::uint64_t seed = 1;
    long events = 5000;
    std::string out = "xstorm-out";
    std::string openboxRc;
    bool keepGoing = false;
};

// Exits the storm with a usage message when the command line is wrong.
Options ParseOptions(int argc, char** argv);

}  // namespace xstorm
