// press_latency: how long a real input event takes to show on the screen. It starts the
// game and its anchors on $DISPLAY (a bare Qt widget that moves a ring, and, when given,
// the fair anchor that draws the kick's whole frame in plain Qt), walks the game to a
// single match (launch notice, main menu, "Single Match", start) with real clicks, and
// then, over and over, sends one input event through XTEST at a moment when the window
// takes it (a pointer press on the pitch, or a key press) and times it until the window
// shows the ball in its new place. After each of the game's kicks every anchor takes one
// press the same way, so all are measured in one run under the same load. How a frame is
// timed and how the kick is aimed: run.cpp.
//
// Exit codes: 0 measured; 2 a step did not happen in time; 3 a program ended early;
// 4 a program could not be started; 5 no X server, or no Damage or XTEST extension;
// 64 wrong usage.

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "basics.h"
#include "options.h"
#include "report.h"
#include "run.h"
#include "x_session.h"

using namespace press_latency;

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        Usage();
        return static_cast<int>(ExitCode::Usage);
    }
    CatchStopSignals();

    try {
        Display display;
        Child bare("the bare widget", options->bare);
        std::vector<Anchor> anchors{{"bare", "bare_press", &bare}};
        std::unique_ptr<Child> fair;
        if (!options->fair.empty()) {
            fair = std::make_unique<Child>("the fair anchor", options->fair);
            anchors.push_back({"fair", "fair_press", fair.get()});
        }
        std::unique_ptr<Child> game;
        if (!options->bareOnly) game = std::make_unique<Child>("the game", options->game);
        const std::int64_t startNs = NowNs();
        const Measured measured = MeasureRun(*options, display, game.get(), anchors);
        if (game) Report(measured.game);
        for (const Target& anchor : measured.anchors) Report(anchor);
        if (game) ReportRatios(measured);
        std::printf("run_s=%.0f\n", static_cast<double>(NowNs() - startNs) / 1e9);
        if (options->samples) WriteSamples(*options->samples, measured);
        std::fflush(stdout);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "press_latency: %s\n", failure.message.c_str());
        return static_cast<int>(failure.code);
    }
    return static_cast<int>(ExitCode::Measured);
}
