#include "checks.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "input.h"

namespace xstorm {

namespace {

// A window the window manager hid (iconified or shaded by the storm's own input) is
// brought back after this long, as a player would from the taskbar.
constexpr double kRestoreAfterS = 0.5;
constexpr double kScanEveryS = 0.04;
constexpr double kPingEveryS = 0.25;
constexpr std::uint32_t kPingStampBase = 0x40000000u;

std::string Hex(std::uint32_t value) {
    char b[32];
    std::snprintf(b, sizeof b, "%x", value);
    return b;
}

}  // namespace

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

void Checks::NewRun() {
    m_runStart = Clock::now();
    m_seenWindow = false;
    m_unstuck = false;
    m_hidden = false;
    m_pinging = false;
    m_known.clear();
    m_wins.clear();
}

bool Checks::ScanDue() const {
    return Since(m_lastScan) >= kScanEveryS;
}

void Checks::Scan(pid_t program, int run) {
    m_lastScan = Clock::now();
    m_wins.clear();
    if (program <= 0) return;
    const Atoms& atom = m_x.Atom();
    std::vector<xcb_window_t> ids = m_x.TopLevels();
    std::set<xcb_window_t> managed;
    for (std::uint32_t id : m_x.PropertyList(m_x.Root(), atom.clientList, XCB_ATOM_WINDOW, 1024)) {
        ids.push_back(id);
        managed.insert(id);
    }
    m_activeWin = static_cast<xcb_window_t>(m_x.PropertyCard(m_x.Root(), atom.active, 0));
    std::set<xcb_window_t> done;
    for (xcb_window_t id : ids) {
        if (!done.insert(id).second) continue;
        auto it = m_known.find(id);
        if (it == m_known.end() || (!it->second.ours)) {
            // Qt sets the pid when it creates a window; one seen before that is asked again.
            const long pid = m_x.PropertyCard(id, atom.pid, -1);
            if (pid != program) {
                if (pid != -1) m_known[id] = Known{};
                continue;
            }
            Known k;
            k.ours = true;
            k.pingable = m_x.HasProtocol(id, atom.ping);
            it = m_known.insert_or_assign(id, k).first;
        }
        if (it->second.title.empty()) it->second.title = m_x.Title(id);
        const std::optional<Attributes> attr = m_x.AttributesOf(id);
        if (!attr || attr->overrideRedirect) continue;
        Win w;
        w.id = id;
        w.title = it->second.title;
        w.pingable = it->second.pingable;
        w.mapState = attr->mapState;
        w.w = attr->width;
        w.h = attr->height;
        if (!w.Viewable()) {
            // A window the window manager iconified stays in its client list with WM_STATE
            // Iconic; the program's own Hide withdraws it from both.
            w.iconic = managed.count(id) && m_x.PropertyCard(id, atom.wmState, 0) == kIconicState;
            w.hiddenByWm = w.iconic;
        } else {
            m_x.RootOrigin(id, w.x, w.y);
            w.hiddenByWm = m_x.HasState(id, atom.shaded);
            const auto e = m_x.PropertyList(id, atom.extents, XCB_ATOM_CARDINAL, 4);
            if (e.size() == 4) {
                w.left = e[0];
                w.right = e[1];
                w.top = e[2];
                w.bottom = e[3];
            }
            m_report.seen[w.title.empty() ? "(untitled)" : w.title].insert({run, id});
        }
        m_wins.push_back(w);
    }
}

std::optional<Problem> Checks::Watch() {
    if (auto problem = CheckOnScreen()) return problem;
    RestoreHidden();
    return CheckPing();
}

std::optional<Problem> Checks::CheckOnScreen() {
    bool viewable = false;
    for (const auto& w : m_wins) {
        // An iconified window is still the player's to bring back from the taskbar.
        if (w.Viewable() || w.iconic) viewable = true;
    }
    if (viewable) {
        m_seenWindow = true;
        m_lastViewable = Clock::now();
        m_unstuck = false;
        return std::nullopt;
    }
    const double waited = m_seenWindow ? Since(m_lastViewable) : Since(m_runStart);
    const double limit = m_seenWindow ? kNoWindowLimitS : kFirstWindowLimitS;
    if (waited > limit / 2 && !m_unstuck) {
        Unstick(m_x);
        m_unstuck = true;
    }
    if (waited <= limit) return std::nullopt;
    return Problem{Problem::Kind::NoWindow,
                   m_seenWindow ? "no window of the program on screen for more than " +
                                      std::to_string(static_cast<int>(kNoWindowLimitS)) + " s"
                                : "no window of the program on screen " +
                                      std::to_string(static_cast<int>(kFirstWindowLimitS)) +
                                      " s after its start"};
}

// The storm's own input iconifies and shades windows (the window menu, the wheel on a
// title bar); when nothing else is open, it brings one back as a player would from the
// taskbar: activation, unshading, and at last a map request.
void Checks::RestoreHidden() {
    bool open = false;
    const Win* hiddenByWm = nullptr;
    for (const auto& w : m_wins) {
        if (w.Viewable() && !w.hiddenByWm) open = true;
        if (w.hiddenByWm) hiddenByWm = &w;
    }
    if (open || !hiddenByWm) {
        m_hidden = false;
    } else if (!m_hidden) {
        m_hidden = true;
        m_hiddenSince = Clock::now();
        m_restoreTries = 0;
    } else if (Since(m_hiddenSince) > kRestoreAfterS) {
        const Atoms& atom = m_x.Atom();
        m_x.SendMessage(m_x.Root(), hiddenByWm->id, atom.active, 2, XCB_CURRENT_TIME, 0, 0, true);
        m_x.SendMessage(m_x.Root(), hiddenByWm->id, atom.state, 0, atom.shaded, 0, 2, true);
        // Openbox now and then keeps a window iconified against a request; its window
        // cycling brings it back.
        if (++m_restoreTries % 3 == 0) m_x.Tap(keysym::kTab, false, true);
        m_x.Flush();
        ++m_report.restores;
        m_hiddenSince = Clock::now();
        m_report.Log("bring back a window the window manager hid: \"" + hiddenByWm->title + "\"");
    }
}

std::optional<Problem> Checks::CheckPing() {
    const Atoms& atom = m_x.Atom();
    if (m_pinging) {
        bool exists = false;
        for (const auto& w : m_wins)
            if (w.id == m_pingWin) exists = true;
        // A window the program destroyed (a message box after its OK) takes its ping
        // with it: that proves the program ran, so the next ping goes elsewhere.
        if (!exists && !m_x.Exists(m_pingWin)) {
            m_pinging = false;
        } else if (Since(m_pingSent) > kPingLimitS) {
            return Problem{Problem::Kind::NoPong,
                           "the program did not answer _NET_WM_PING within " +
                               std::to_string(static_cast<int>(kPingLimitS)) + " s (window 0x" +
                               Hex(m_pingWin) + ")"};
        }
    }
    if (!m_pinging && Since(m_lastPong) > kPingEveryS) {
        for (const auto& w : m_wins) {
            if ((!w.Viewable() && !w.iconic) || !w.pingable) continue;
            m_pingStamp = kPingStampBase + static_cast<std::uint32_t>(m_report.pongs + 1) * 7u;
            m_pingWin = w.id;
            m_x.SendMessage(w.id, w.id, atom.protocols, atom.ping, m_pingStamp, w.id, 0, false);
            m_x.Flush();
            m_pinging = true;
            m_pingSent = Clock::now();
            break;
        }
    }
    return std::nullopt;
}

bool Checks::IsPong(const xcb_generic_event_t* event) const {
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
    return e->type == m_x.Atom().protocols && e->data.data32[0] == m_x.Atom().ping;
}

void Checks::Pong(const xcb_generic_event_t* event) {
    const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (!m_pinging || e->data.data32[1] != m_pingStamp) return;
    m_report.slowestPongMs = std::max(m_report.slowestPongMs, Since(m_pingSent) * 1000.0);
    ++m_report.pongs;
    m_pinging = false;
    m_lastPong = Clock::now();
}

std::string StderrFault(const std::string& log) {
    static const char* const kMarks[] = {
        "internal error", "AddressSanitizer", "LeakSanitizer",  "UndefinedBehaviorSanitizer",
        "runtime error:", "ThreadSanitizer",  "MemorySanitizer"};
    for (const char* mark : kMarks) {
        const std::size_t at = log.find(mark);
        if (at == std::string::npos) continue;
        const std::size_t newline = log.rfind('\n', at);
        const std::size_t begin = newline == std::string::npos ? 0 : newline + 1;
        const std::size_t end = log.find('\n', at);
        return "stderr has \"" +
               log.substr(begin, end == std::string::npos ? std::string::npos : end - begin) + "\"";
    }
    return "";
}

std::string ExitFault(int status, bool seenWindow) {
    if (WIFSIGNALED(status))
        return "the program was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the program ended with exit status " + std::to_string(WEXITSTATUS(status));
    if (!seenWindow) return "the program ended before any of its windows was on screen";
    return "";
}

}  // namespace xstorm
