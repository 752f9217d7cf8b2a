#include "session.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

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

}  // namespace

Session::~Session() {
    EndAll();
}

void Session::Start(const std::vector<std::uint32_t>& wideChars) {
    StartServer();
    m_x = std::make_unique<XSession>(m_display, wideChars);
    StartWm();
}

void Session::StartServer() {
    int fds[2];
    if (pipe(fds) != 0) Die("pipe failed");
    Spawn(m_xvfb,
          {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp", "-noreset"},
          m_options.out + "/xvfb.log", fds[1]);
    close(fds[1]);
    std::string number;
    const auto start = Clock::now();
    while (Since(start) < 20) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1) break;
            if (c == '\n') break;
            number += c;
        }
    }
    close(fds[0]);
    if (number.empty()) Die("Xvfb did not start (see " + m_options.out + "/xvfb.log)");
    m_display = ":" + number;
    setenv("DISPLAY", m_display.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("WAYLAND_DISPLAY");
}

void Session::StartWm() {
    Spawn(m_wm, {"openbox", "--config-file", m_options.openboxRc}, m_options.out + "/openbox.log");
    const auto start = Clock::now();
    while (Since(start) < 20) {
        if (m_x->PropertyCard(m_x->Root(), m_x->Atom().check, 0) != 0) {
            if (m_probe) m_x->Destroy(m_probe);
            m_probe = m_x->CreateProbe();
            return;
        }
        usleep(50000);
    }
    Die("openbox did not start (see " + m_options.out + "/openbox.log)");
}

bool Session::IsProbeAnswer(const xcb_generic_event_t* event) const {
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
        // Asked again now and then: openbox drops requests while it is starting.
        if (Since(asked) > 0.2) {
            m_x->DeleteProperty(m_probe, m_x->Atom().extents);
            m_x->SendMessage(m_x->Root(), m_probe, m_x->Atom().requestExtents, 0, 0, 0, 0, true);
            m_x->Flush();
            asked = Clock::now();
        }
        m_x->Poll(10);
        handleEvents();
    }
    return m_wmAnswered;
}

bool Session::WmEnded() {
    return m_wm.Pid() > 0 && m_wm.Reap(tools::GroupChild::Wait::Poll);
}

void Session::RestartWm(const std::string& logName) {
    m_wm.Kill();
    rename((m_options.out + "/openbox.log").c_str(), (m_options.out + "/" + logName).c_str());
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
    // Asked to end, the server removes its socket and lock from /tmp; killed, it leaves
    // them behind.
    m_xvfb.Terminate();
}

}  // namespace xstorm
