// Black-box storm: the real kickmoor executable under Xvfb and a window manager (openbox,
// i3 or kwin), driven by random X input through XTEST, by the requests a desktop sends
// (activation, close) and, with a helper on the accessibility bus, by accessible
// actions on any of its controls, the program started again whenever it ends. After
// every run it checks the exit status and the run's stderr; during a run it checks that
// the program answers _NET_WM_PING within a few seconds, that one of its windows stays
// on screen, and that every accessible action returns within a second.
//
// Usage: xstorm --program PATH [--wm openbox|i3|kwin] [--wm-config FILE]
//               [--actions tests/xstorm/actions.py] [--seed N] [--events N] [--out DIR]
//               [--keep-going]
// --wm-config is openbox's rc file or i3's configuration (kwin takes its defaults).
// --keep-going records a failure (its stderr and last input stay in DIR) and goes on
// with a new run; the exit status is 1 if anything failed. XSTORM_HOLD=SECONDS keeps
// the X server and the program as they are for that long after a failure, to look at.
//
// The input of step n depends only on the seed and n (each step draws from its own
// generator), so a failure's seed and event number say what was sent; where it lands
// depends on which windows the program shows at that moment.
//
// Its parts: options, the X session, the session of processes (server, window manager,
// buses, program), the accessible actions' helper, the input, the checks, the report,
// and the storm's loop.

#include <csignal>

#include "options.h"
#include "storm.h"

int main(int argc, char** argv) {
    xstorm::Options o = xstorm::ParseOptions(argc, argv);
    signal(SIGPIPE, SIG_IGN);
    return xstorm::Storm(std::move(o)).Run();
}
