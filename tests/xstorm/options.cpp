/*
 * Turns the command line into Options in one pass, then checks the result as a whole, so the
 * options may come in any order. A mistake found here ends in Die with a message.
 */
#include "options.h"

#include "report.h"

namespace xstorm {

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read a value as an
        // option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Die("missing value after " + a);
            return argv[++i];
        };
        if (a == "--program")
            o.program = value();
        else if (a == "--seed")
            o.seed = std::stoull(value());
        else if (a == "--events")
            o.events = std::stol(value());
        else if (a == "--out")
            o.out = value();
        else if (a == "--wm")
            o.wm = value();
        else if (a == "--wm-config" || a == "--openbox-rc")
            o.wmConfig = value();
        else if (a == "--actions")
            o.actionsHelper = value();
        else if (a == "--keep-going")
            o.keepGoing = true;
        else
            Die("unknown argument " + a);
    }
    if (o.program.empty())
        Die("usage: xstorm --program PATH [--wm openbox|i3|kwin] [--wm-config FILE] "
            "[--actions HELPER] [--seed N] [--events N] [--out DIR] [--keep-going]");
    if (o.wm != "openbox" && o.wm != "i3" && o.wm != "kwin")
        Die("unknown window manager " + o.wm + " (openbox, i3 or kwin)");
    // The window manager defaults to openbox, so --program alone stops here for want of a
    // configuration.
    if (o.wm != "kwin" && o.wmConfig.empty()) Die("--wm-config FILE is needed for " + o.wm);
    return o;
}

}  // namespace xstorm
