// Turns per second of whole single matches played through the real windows in the
// virtual clock: "Single Match", "start", ten turns (the player presses on the pitch,
// the computer plays its own turns through its timers), the result message and the
// main menu again. Each iteration is one match; items are turns.
//
//   build/release/bench/engine_bench [--benchmark_repetitions=5 ...]
//
// The painted variant also delivers the paint events each step queues, so the windows
// are drawn as they would be on a player's screen.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/game_driver.h"
#include "support/quiet.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "engine_bench: %s\n", message.c_str());
    std::exit(1);
}

// One run of the program, from its launch notice to the main menu, with the player
// looking at the pitch every 100 ms.
void PlayMatches(benchmark::State& state, support::Delivery delivery) {
    support::GameDriver session({.onFault = Fail, .delivery = delivery, .stepMs = 100});
    session.Launch();
    if (!session.Menu().Visible()) Fail("the main menu did not open");
    std::int64_t matches = 0;
    for (auto _ : state) {
        session.PlaySingleMatch();
        ++matches;
    }
    // "Game: 5 shoots" always has ten turns; anything else is a fault of the driver.
    if (session.turns != matches * 10) {
        state.SkipWithError("a five-shot match did not have ten turns");
        return;
    }
    state.SetItemsProcessed(session.turns);
    state.counters["turns_per_match"] =
        benchmark::Counter(static_cast<double>(session.turns) / static_cast<double>(matches));
}

void BM_SingleMatch(benchmark::State& state) {
    PlayMatches(state, support::Delivery::Posted);
}
void BM_SingleMatchPainted(benchmark::State& state) {
    PlayMatches(state, support::Delivery::Painted);
}

BENCHMARK(BM_SingleMatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SingleMatchPainted)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    support::QuietOffscreen();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
