// What the black-box storm tells: the input it sent lately, kept to show after a
// failure, the counts of its summary, and its last words when it cannot go on.

#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace xstorm {

// Ends the storm with exit status 2: it could not set up what it drives.
[[noreturn]] void Die(const std::string& message);

std::string ReadFile(const std::string& path);
std::string Tail(const std::string& text, int lines);

class Report {
public:
    // The step and the event that are being sent, for the lines logged from now on.
    void AtStep(long step) { m_step = step; }
    void NextEvent() { ++m_event; }
    long Event() const { return m_event; }
    long Step() const { return m_step; }
    void Log(const std::string& line);
    // Writes the input sent lately to `path`.
    void WriteRecent(const std::string& path) const;

    // The summary's figures.
    std::map<std::string, long> kinds;                                    // events sent, by kind
    std::map<std::string, std::set<std::pair<int, std::uint32_t>>> seen;  // windows by title
    long restores = 0;
    long pongs = 0;
    double slowestPongMs = 0;
    int wmRestarts = 0;
    int wmHangs = 0;
    int abandoned = 0;
    int failures = 0;
    long actionsDone = 0, actionsRefused = 0, actionsWithoutControl = 0, actionsNotShowing = 0;
    double slowestActionMs = 0;
    long runsClosed = 0, runsEndedThemselves = 0;

    void PrintSummary(const std::string& wm, std::uint64_t seed, long events, long steps, int runs,
                      double seconds) const;

private:
    long m_event = 0;
    long m_step = 0;
    std::deque<std::string> m_recent;
};

}  // namespace xstorm
