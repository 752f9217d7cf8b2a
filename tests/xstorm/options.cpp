#include "options.h"

#include "report.h"

namespace xstorm {

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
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
        else if (a == "--openbox-rc")
            o.openboxRc = value();
        else if (a == "--keep-going")
            o.keepGoing = true;
        else
            Die("unknown argument " + a);
    }
    if (o.program.empty())
        Die("usage: xstorm --program PATH --openbox-rc FILE [--seed N] [--events N] [--out DIR] "
            "[--keep-going]");
    if (o.openboxRc.empty()) Die("--openbox-rc FILE is needed");
    return o;
}

}  // namespace xstorm
