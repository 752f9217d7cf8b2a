// What the black-box storm checks while the program runs and once it has ended: one of
// its windows stays on screen, it answers _NET_WM_PING in time, it ends with status 0
// and its stderr holds no internal error and no sanitizer report.

#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "report.h"
#include "x_session.h"

namespace xstorm {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t);

// How long the program may take to answer a ping, to show its first window after a
// start (the sanitizer build starts slowly), and to show no window while it switches.
constexpr double kPingLimitS = 5.0;
constexpr double kFirstWindowLimitS = 15.0;
constexpr double kNoWindowLimitS = 3.0;

// One of the program's top-level windows as the last scan found it.
struct Win {
    xcb_window_t id = 0;
    std::string title;
    bool pingable = false;
    std::uint8_t mapState = XCB_MAP_STATE_UNMAPPED;
    bool hiddenByWm = false;                  // iconified or shaded by the window manager
    bool iconic = false;                      // iconified: unmapped, yet managed and in the taskbar
    std::int32_t x = 0, y = 0, w = 0, h = 0;  // client area in root coordinates
    long left = 0, right = 0, top = 0, bottom = 0;  // frame extents
    bool Viewable() const { return mapState == XCB_MAP_STATE_VIEWABLE; }
};

// Why a run fails while it goes on.
struct Problem {
    enum class Kind { NoWindow, NoPong } kind;
    std::string what;
};

class Checks {
public:
    Checks(XSession& x, Report& report) : m_x(x), m_report(report) {}

    // A new program run starts now.
    void NewRun();
    // Finds the program's top-level windows: managed ones through the window manager's
    // client list, withdrawn and not yet managed ones among the root's children.
    void Scan(pid_t program, int run);
    bool ScanDue() const;
    const std::vector<Win>& Windows() const { return m_wins; }
    xcb_window_t Active() const { return m_activeWin; }
    bool SeenWindow() const { return m_seenWindow; }

    // Checks the windows of the last scan and the ping in flight, brings back a window
    // the window manager hid when nothing else is open, and sends the next ping.
    std::optional<Problem> Watch();
    // The program is on its way out: nothing on screen is fine now.
    void Ending() { m_lastViewable = Clock::now(); }
    void CancelPing() { m_pinging = false; }
    bool IsPong(const xcb_generic_event_t* event) const;
    void Pong(const xcb_generic_event_t* event);
    void ResetPongClock() { m_lastPong = Clock::now(); }

private:
    std::optional<Problem> CheckOnScreen();
    void RestoreHidden();
    std::optional<Problem> CheckPing();

    struct Known {
        bool ours = false;
        std::string title;
        bool pingable = false;
    };

    XSession& m_x;
    Report& m_report;
    std::map<xcb_window_t, Known> m_known;
    std::vector<Win> m_wins;
    xcb_window_t m_activeWin = 0;
    Clock::time_point m_lastScan;
    Clock::time_point m_runStart;
    bool m_seenWindow = false;
    bool m_unstuck = false;
    Clock::time_point m_lastViewable;
    bool m_hidden = false;
    Clock::time_point m_hiddenSince;
    int m_restoreTries = 0;

    // The ping in flight.
    bool m_pinging = false;
    std::uint32_t m_pingStamp = 0;
    xcb_window_t m_pingWin = 0;
    Clock::time_point m_pingSent;
    Clock::time_point m_lastPong;
};

// Why a finished run's stderr counts as a failure, or "" when it is clean.
std::string StderrFault(const std::string& log);
// Why a finished run's end counts as a failure, or "" when it ended well.
std::string ExitFault(int status, bool seenWindow);

}  // namespace xstorm
