#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "storm.h"

// The long storm, under the sanitizers, from the worktree's root:
//   KICKMOOR_STORM_EVENTS=1000000 build/sanitize/tests/storm/fault_storm
//     --gtest_filter=FaultStorm.DISABLED_LongRun --gtest_also_run_disabled_tests
// (one command line).
// KICKMOOR_STORM_SEED picks the sequence (a failure prints the seed and the event number
// to replay), KICKMOOR_STORM_PROGRESS the events between two progress lines.

namespace {

std::int64_t EnvNumber(const char* name, std::int64_t fallback) {
    const char* value = std::getenv(name);
    if (!value || !*value) return fallback;
    char* end = nullptr;
    const long long number = std::strtoll(value, &end, 10);
    if (*end != '\0' || number < 0) {
        ADD_FAILURE() << name << " must be a whole number, not \"" << value << "\"";
        return fallback;
    }
    return number;
}

void Print(const char* run, const storm::Summary& summary, double seconds) {
    std::printf("fault storm %s: %s, %.1f s wall time\n", run, summary.Describe().c_str(), seconds);
    std::fflush(stdout);
}

// A storm that never reaches the end of a match or a tournament would check little; the
// game's own liveness (every turn ends, every match ends) is what gets it there.
void ExpectItPlayed(const storm::Summary& summary) {
    EXPECT_GT(summary.singleMatches, 0);
    EXPECT_GT(summary.matchesFinished - summary.singleMatches, 0);
    EXPECT_GT(summary.toWinMatches, 0);
    EXPECT_GT(summary.tournamentsFinished, 0);
    EXPECT_GT(summary.closes, 0);
    EXPECT_GT(summary.nameEdits, 0);
}

TEST(FaultStorm, ShortRun) {
    const auto started = std::chrono::steady_clock::now();
    storm::Summary total;
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        storm::Options options;
        options.seed = seed;
        options.events = 4000;
        const auto seedStarted = std::chrono::steady_clock::now();
        const storm::Summary summary = storm::Run(options);
        Print(
            ("short run, seed " + std::to_string(seed)).c_str(), summary,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - seedStarted).count());
        total += summary;
        if (summary.failed) break;
    }
    Print("short run, seeds 1..5", total,
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (!total.failed) ExpectItPlayed(total);
}

TEST(FaultStorm, DISABLED_LongRun) {
    storm::Options options;
    options.seed = static_cast<std::uint64_t>(EnvNumber("KICKMOOR_STORM_SEED", 1));
    options.events = EnvNumber("KICKMOOR_STORM_EVENTS", 1'000'000);
    options.progressEvery = EnvNumber("KICKMOOR_STORM_PROGRESS", 100'000);
    const auto started = std::chrono::steady_clock::now();
    const storm::Summary summary = storm::Run(options);
    Print(("long run, seed " + std::to_string(options.seed)).c_str(), summary,
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (!summary.failed && options.events >= 100'000) ExpectItPlayed(summary);
}

}  // namespace
