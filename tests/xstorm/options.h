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
    // The window manager: openbox, i3 or kwin; openbox and i3 take a configuration of
    // the storm's own, kwin its own defaults.
    std::string wm = "openbox";
    std::string wmConfig;
    // The helper that presses the program's controls through AT-SPI; none, no
    // accessible actions.
    std::string actionsHelper;
    bool keepGoing = false;
    bool Actions() const { return !actionsHelper.empty(); }
};

// Exits the storm with a usage message when the command line is wrong.
Options ParseOptions(int argc, char** argv);

}  // namespace xstorm
