/*
 * Gives a run one way to fail and one way to be stopped: the signal handler only sets a flag, and
 * SleepMs, on seeing it, calls Fail, whose exception unwinds the run.
 */
#include "basics.h"

#include <ctime>

namespace press_latency {

volatile std::sig_atomic_t g_stopRequested = 0;

namespace {
void OnStop(int) {
    g_stopRequested = 1;
}
}  // namespace

void Fail(ExitCode code, std::string message) {
    throw Failure{code, std::move(message)};
}

void CatchStopSignals() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnStop;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void SleepMs(std::int64_t ms) {
    const std::int64_t until = NowNs() + ms * kMs;
    for (std::int64_t left = ms * kMs; left > 0; left = until - NowNs()) {
        timespec ts{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        // A signal can cut this short; the loop then sleeps what remains until the fixed end.
        nanosleep(&ts, nullptr);
        if (g_stopRequested) Fail(ExitCode::EndedEarly, "stopped by a signal");
    }
}

}  // namespace press_latency
