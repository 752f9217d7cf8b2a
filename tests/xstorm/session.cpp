#include "session.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>

#include "report.h"

namespace xstorm {

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Starts `argv` as a child that dies with the storm, its output in `logPath`; `keepFd`
// stays open in it.
void Spawn(tools::GroupChild& child, std::vector<std::string> argv, const std::string& logPath,
           int keepFd = -1) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    tools::ChildIo io;
    io.logPath = logPath.c_str();
    io.keepFd = keepFd;
    io.dieWithParent = true;
    if (child.Start(args.data(), tools::GroupChild::Lookup::Search, nullptr, io) !=
        tools::GroupChild::Started::Yes)
        Die("cannot start " + argv[0]);
}

// Reads what a child writes on the pipe `fd` up to its first newline, for `seconds` at
// most: the address or display a server gives once it listens.
std::string ReadLine(int fd, double seconds) {
    std::string line;
    const auto start = Clock::now();
    while (Since(start) < seconds) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 200) > 0) {
            char c;
            if (read(fd, &c, 1) != 1 || c == '\n') break;
            line += c;
        }
    }
    return line;
}

}  // namespace

Session::~Session() {
    EndAll();
}

void Session::Start(const std::vector<std::uint32_t>& wideChars) {
    UsePrivateHome();
    StartServer();
    m_x = std::make_unique<XSession>(m_display, wideChars);
    // kwin speaks to KDE's services on the session bus; the toolkit and the helper
    // meet on the accessibility bus, which the session bus names.
    if (m_options.wm == "kwin" || m_options.Actions()) StartBus();
    if (m_options.Actions()) StartAccessibilityBus();
    if (m_options.wm == "kwin") StartShortcutService();
    StartWm();
}

// Nothing that the window manager, the buses or the program write lands in the
// tester's home or runtime folder, and the tester's desktop does not make the toolkit
// behave as there.
void Session::UsePrivateHome() {
    char resolved[PATH_MAX];
    if (!realpath(m_options.out.c_str(), resolved)) Die("no folder " + m_options.out);
    const std::string home = std::string(resolved) + "/home";
    const std::string run = std::string(resolved) + "/run";
    for (const std::string& dir : {home, home + "/.config", home + "/.cache", home + "/.local",
                                   home + "/.local/share", home + "/.local/state", run})
        mkdir(dir.c_str(), 0700);
    chmod(run.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    unsetenv("DESKTOP_SESSION");
    unsetenv("XDG_CURRENT_DESKTOP");
    unsetenv("XDG_SESSION_TYPE");
    unsetenv("XDG_SESSION_DESKTOP");
    // No bus unless the storm starts one: none outlives it.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

void Session::StartServer() {
    int fds[2];
    if (pipe(fds) != 0) Die("pipe failed");
    Spawn(m_xvfb,
          {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp", "-noreset"},
          m_options.out + "/xvfb.log", fds[1]);
    close(fds[1]);
    const std::string number = ReadLine(fds[0], 20);
    close(fds[0]);
    if (number.empty()) Die("Xvfb did not start (see " + m_options.out + "/xvfb.log)");
    m_display = ":" + number;
    setenv("DISPLAY", m_display.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("WAYLAND_DISPLAY");
}

// A session bus of the storm's own, which gives its address once it listens; its
// socket is an abstract one, so nothing is left in a folder when it is killed.
void Session::StartBus() {
    int fds[2];
    if (pipe(fds) != 0) Die("pipe failed");
    Spawn(m_bus,
          {"dbus-daemon", "--session", "--nofork", "--address=unix:tmpdir=" + m_options.out,
           "--print-address=" + std::to_string(fds[1])},
          m_options.out + "/bus.log", fds[1]);
    close(fds[1]);
    const std::string address = ReadLine(fds[0], 20);
    close(fds[0]);
    if (address.empty()) Die("the session bus did not start (see " + m_options.out + "/bus.log)");
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

// Asks the session bus whether `name` has an owner until it has, or `seconds` have
// passed, or `owner` (the process that is to take it) has ended. Asking starts nothing.
bool Session::WaitBusName(const std::string& name, double seconds, tools::GroupChild& owner) {
    const std::string answer = m_options.out + "/bus-name.txt";
    const auto start = Clock::now();
    while (Since(start) < seconds) {
        if (owner.Reap(tools::GroupChild::Wait::Poll)) return false;
        tools::GroupChild ask;
        Spawn(ask,
              {"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
               "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name},
              answer);
        ask.Reap(tools::GroupChild::Wait::Block);
        const bool owned = ReadFile(answer).find("boolean true") != std::string::npos;
        unlink(answer.c_str());
        if (owned) return true;
        usleep(100000);
    }
    return false;
}

// The accessibility bus's launcher, started before anyone asks for that bus: asked
// first, the session bus would start a launcher of its own, and whoever asks meanwhile
// may wait for an answer that never comes.
void Session::StartAccessibilityBus() {
    Spawn(m_atspi, {"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"},
          m_options.out + "/atspi-bus.log");
    if (!WaitBusName("org.a11y.Bus", 30, m_atspi))
        Die("the accessibility bus did not start (see " + m_options.out + "/atspi-bus.log)");
    // The toolkit joins the bus though no screen reader is announced to the desktop.
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
}

// kwin leaves its shortcuts, Alt+F4 among them, to KDE's shortcut service. Debian 12's
// session bus starts that service when kwin first asks for it; Plasma 6's cannot be
// started by the bus and comes with the session, from its autostart entry: here too,
// before kwin asks.
void Session::StartShortcutService() {
    std::ifstream entry("/etc/xdg/autostart/kglobalacceld.desktop");
    if (!entry) return;
    std::string line, command;
    while (std::getline(entry, line))
        if (command.empty() && line.rfind("Exec=", 0) == 0) command = line.substr(5);
    if (command.empty()) Die("the shortcut service's autostart entry names no program");
    Spawn(m_shortcuts, {"sh", "-c", "exec " + command}, m_options.out + "/shortcuts.log");
    if (!WaitBusName("org.kde.kglobalaccel", 30, m_shortcuts))
        Die("the shortcut service took no name on the session bus (see " + m_options.out +
            "/shortcuts.log)");
}

std::string Session::WmLog() const {
    return m_options.out + "/" + m_options.wm + ".log";
}

void Session::StartWm() {
    if (m_options.wm == "openbox") {
        Spawn(m_wm, {"openbox", "--config-file", m_options.wmConfig}, WmLog());
    } else if (m_options.wm == "i3") {
        Spawn(m_wm, {"i3", "-c", m_options.wmConfig}, WmLog());
    } else {
        // Breeze is kwin's own decoration; the configuration names it all the same.
        const std::string rc = std::string(getenv("XDG_CONFIG_HOME")) + "/kwinrc";
        std::ofstream(rc) << "[org.kde.kdecoration2]\nlibrary=org.kde.breeze\ntheme=Breeze\n";
        // Its compositor draws with the software renderer: Xvfb has no other.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        Spawn(m_wm, {"kwin_x11", "--replace"}, WmLog());
        unsetenv("LIBGL_ALWAYS_SOFTWARE");
    }
    const auto start = Clock::now();
    while (Since(start) < 20) {
        if (m_x->PropertyCard(m_x->Root(), m_x->Atom().check, 0) != 0) {
            if (m_probe) m_x->Destroy(m_probe);
            m_probe = m_x->CreateProbe();
            return;
        }
        usleep(50000);
    }
    Die(m_options.wm + " did not start (see " + WmLog() + ")");
}

bool Session::IsProbeAnswer(const xcb_generic_event_t* event) const {
    if (m_options.wm == "kwin") {
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
        const auto* e = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        return e->requestor == m_probe && e->selection == m_x->Atom().wmSelection &&
               e->property != XCB_NONE;
    }
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    return e->window == m_probe && e->atom == m_x->Atom().extents &&
           e->state == XCB_PROPERTY_NEW_VALUE;
}

bool Session::WmAnswers(double seconds, const std::function<void()>& handleEvents) {
    m_wmAnswered = false;
    const auto start = Clock::now();
    auto asked = start - std::chrono::seconds(1);
    while (!m_wmAnswered && Since(start) < seconds) {
        // Asked again now and then: a window manager drops requests while it starts.
        if (Since(asked) > 0.2) {
            AskWm();
            asked = Clock::now();
        }
        m_x->Poll(10);
        handleEvents();
    }
    return m_wmAnswered;
}

void Session::AskWm() {
    const Atoms& atom = m_x->Atom();
    if (m_options.wm == "kwin") {
        m_x->ConvertSelection(m_probe, atom.wmSelection, atom.timestamp, atom.probeAnswer);
    } else {
        m_x->DeleteProperty(m_probe, atom.extents);
        m_x->SendMessage(m_x->Root(), m_probe, atom.requestExtents, 0, 0, 0, 0, true);
    }
    m_x->Flush();
}

bool Session::WmEnded() {
    return m_wm.Pid() > 0 && m_wm.Reap(tools::GroupChild::Wait::Poll);
}

void Session::RestartWm(const std::string& logName) {
    m_wm.Kill();
    rename(WmLog().c_str(), (m_options.out + "/" + logName).c_str());
    m_x->DeleteProperty(m_x->Root(), m_x->Atom().check);
    StartWm();
}

void Session::StartProgram(const std::string& logPath) {
    Spawn(m_program, {m_options.program}, logPath);
    m_programRunning = true;
}

bool Session::ProgramEnded() {
    if (!m_programRunning || !m_program.Reap(tools::GroupChild::Wait::Poll)) return false;
    m_programRunning = false;
    return true;
}

void Session::KillProgram() {
    if (!m_programRunning) return;
    m_program.Kill();
    m_programRunning = false;
}

void Session::EndAll() {
    KillProgram();
    m_x.reset();
    m_wm.Kill();
    m_shortcuts.Kill();
    // The launcher's own bus and the registry it started are in its group.
    m_atspi.Terminate();
    m_bus.Terminate();
    // Asked to end, the server removes its socket and lock from /tmp; killed, it leaves
    // them behind.
    m_xvfb.Terminate();
}

}  // namespace xstorm
