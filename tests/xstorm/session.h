// The black-box storm's environment: its own X server, the window manager, a session
// bus and the accessibility bus where they are needed, and the program under test,
// each a child process that dies with the storm.

#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child.h"
#include "options.h"
#include "x_session.h"

namespace xstorm {

class Session {
public:
    explicit Session(const Options& options) : m_options(options) {}
    ~Session();

    // Gives the session a home of its own in the output folder, starts Xvfb on a
    // display it picks itself, connects, starts the session bus and the accessibility
    // bus where needed, then the window manager; exits the storm when any of that fails.
    void Start(const std::vector<std::uint32_t>& wideChars);
    XSession& X() { return *m_x; }
    const std::string& DisplayName() const { return m_display; }

    // The window manager answers a frame-extents request on a never-mapped window by
    // setting a property on it (kwin, which takes no such request, answers as the
    // owner of the window manager's selection a request to convert it): that tells a
    // hung window manager from a program that shows nothing. `handleEvents` reads the
    // server's events meanwhile, and calls ProbeAnswered() when the answer comes.
    bool WmAnswers(double seconds, const std::function<void()>& handleEvents);
    bool IsProbeAnswer(const xcb_generic_event_t* event) const;
    void ProbeAnswered() { m_wmAnswered = true; }
    // True when the window manager has ended by itself.
    bool WmEnded();
    int WmStatus() const { return m_wm.Status(); }
    // Ends the window manager if it still runs, keeps its log under `logName` and
    // starts a new one.
    void RestartWm(const std::string& logName);

    void StartProgram(const std::string& logPath);
    bool ProgramRunning() const { return m_programRunning; }
    pid_t ProgramPid() const { return m_programRunning ? m_program.Pid() : -1; }
    // True when the program has ended; its wait status is ProgramStatus().
    bool ProgramEnded();
    int ProgramStatus() const { return m_program.Status(); }
    void KillProgram();

    // Ends everything at once.
    void EndAll();

private:
    void UsePrivateHome();
    void StartServer();
    void StartBus();
    void StartAccessibilityBus();
    void StartShortcutService();
    bool WaitBusName(const std::string& name, double seconds, tools::GroupChild& owner);
    void StartWm();
    void AskWm();
    std::string WmLog() const;

    const Options& m_options;
    std::string m_display;
    tools::GroupChild m_xvfb, m_bus, m_atspi, m_shortcuts, m_wm, m_program;
    bool m_programRunning = false;
    std::unique_ptr<XSession> m_x;
    xcb_window_t m_probe = 0;
    bool m_wmAnswered = false;
};

}  // namespace xstorm
