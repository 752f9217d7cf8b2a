/*
 * Keeps a bounded log of the input sent and turns the run's counters into printed text. The event
 * and step set beforehand in Report are stamped on the lines that Log adds, and WriteRecent later
 * dumps them oldest first. The file helpers feed the same failure output: Storm::Fail passes what
 * ReadFile returns through Tail.
 */
#include "report.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace xstorm {

void Die(const std::string& message) {
    std::fprintf(stderr, "xstorm: %s\n", message.c_str());
    std::exit(2);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Tail(const std::string& text, int lines) {
    if (text.empty()) return text;
    std::size_t pos = text.size();
    // One search more than `lines`, because the first finds the newline that ends the text. For
    // "a\nb\nc\n" and 2, pos goes 6, 5, 3, 1 and "b\nc\n" is returned.
    for (int n = 0; n <= lines && pos > 0; ++n) {
        pos = text.rfind('\n', pos - 1);
        if (pos == std::string::npos) return text;
    }
    return text.substr(pos + 1);
}

void Report::Log(const std::string& line) {
    m_recent.push_back("event " + std::to_string(m_event) + " step " + std::to_string(m_step) +
                       ": " + line);
    // Lines come in one at a time, so dropping one keeps the log at 3000.
    if (m_recent.size() > 3000) m_recent.pop_front();
}

void Report::WriteRecent(const std::string& path) const {
    std::ofstream f(path);
    for (const auto& l : m_recent) f << l << '\n';
}

void Report::PrintSummary(const std::string& wm, std::uint64_t seed, long events, long steps,
                          int runs, double seconds) const {
    // The two kinds of ending need not add up to the runs: an abandoned or failed run raises
    // neither.
    std::printf(
        "xstorm: %s: seed %llu, %ld events in %ld steps, %d program runs (%ld ended by a close, "
        "%ld by "
        "themselves), %.0f s\n",
        failures ? "finished" : "passed", static_cast<unsigned long long>(seed), events, steps,
        runs, runsClosed, runsEndedThemselves, seconds);
    std::printf(
        "xstorm: %ld pings answered, the slowest in %.0f ms; %ld windows brought back from the "
        "window manager; %s crashed %d times and stopped answering %d times (%d runs "
        "abandoned)\n",
        pongs, slowestPongMs, restores, wm.c_str(), wmRestarts, wmHangs, abandoned);
    if (actionsDone + actionsRefused + actionsWithoutControl > 0)
        std::printf(
            "xstorm: %ld accessible actions answered (%ld on controls not showing, %ld refused: "
            "the control was gone), the slowest in %.1f ms; %ld found no control on the bus\n",
            actionsDone + actionsRefused, actionsNotShowing, actionsRefused, slowestActionMs,
            actionsWithoutControl);
    std::printf("xstorm: windows seen on screen:");
    for (const auto& [title, set] : seen) std::printf(" \"%s\" %zu", title.c_str(), set.size());
    std::printf("\nxstorm: events:");
    for (const auto& [kind, n] : kinds) std::printf(" %s %ld", kind.c_str(), n);
    std::printf("\n");
    if (failures)
        std::printf("xstorm: FAILED: %d failures (seed %llu)\n", failures,
                    static_cast<unsigned long long>(seed));
}

}  // namespace xstorm
