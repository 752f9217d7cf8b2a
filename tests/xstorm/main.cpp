// Black-box storm: the real kickmoor executable under Xvfb and openbox, driven by random
// X input through XTEST and by the requests a desktop sends (activation, close), the
// program started again whenever it ends. After every run it checks the exit status and
// the run's stderr; during a run it checks that the program answers _NET_WM_PING within
// a few seconds and that one of its windows stays on screen.
//
// Usage: xstorm --program PATH --openbox-rc FILE [--seed N] [--events N] [--out DIR]
//               [--keep-going]
// --keep-going records a failure (its stderr and last input stay in DIR) and goes on
// with a new run; the exit status is 1 if anything failed. XSTORM_HOLD=SECONDS keeps
// the X server and the program as they are for that long after a failure, to look at.
//
// The input of step n depends only on the seed and n (each step draws from its own
// generator), so a failure's seed and event number say what was sent; where it lands
// depends on which windows the program shows at that moment.
//
// Its parts: options, the X session, the session of processes (server, window manager,
// program), the input, the checks, the report, and the storm's loop.

#include <csignal>

#include "options.h"
#include "storm.h"

int main(int argc, char** argv) {
    xstorm::Options o = xstorm::ParseOptions(argc, argv);
    signal(SIGPIPE, SIG_IGN);
    return xstorm::Storm(std::move(o)).Run();
}
