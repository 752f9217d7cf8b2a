// What every part of press_latency shares: how a run fails, how it waits, and a point.

#pragma once

#include <csignal>
#include <cstdint>
#include <string>

#include "child.h"

namespace press_latency {

using tools::ExitCode;
using tools::NowNs;

constexpr std::int64_t kMs = 1000000;

// Thrown to leave the run from deep inside it; main() ends the programs on the way out.
struct Failure {
    ExitCode code;
    std::string message;
};

[[noreturn]] void Fail(ExitCode code, std::string message);

// Set by SIGINT, SIGTERM and SIGHUP; every wait checks it.
extern volatile std::sig_atomic_t g_stopRequested;
void CatchStopSignals();

// Sleeps `ms` milliseconds; fails the run when a stop was asked for meanwhile.
void SleepMs(std::int64_t ms);

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace press_latency
