// first_frame: starts a program and measures how long it takes until its first
// top-level window is painted on the X server, from the moment just before fork().
//
// A window counts as painted when the server first reports damage on it (the X Damage
// extension). For a Qt window that is the program's first drawn frame, not its mapping:
// with a paint event held back by 300 ms, the damage came 300 ms after the map. A
// window that the server fills itself when it is mapped would be reported at its
// mapping instead.
//
// Every wait is bounded. Exit codes: 0 measured; 2 no painted window within the
// timeout; 3 the program ended before it painted a window; 4 it could not be started;
// 5 no X server or no Damage extension; 64 wrong usage.

#include "child.h"
#include "x_helpers.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tools::ExitCode;

// What happens to the program once its first frame has been seen.
enum class Afterwards { Terminate, Keep, Hold };

struct Options {
    std::int32_t timeoutMs = 10000;
    std::optional<std::string> title;
    Afterwards afterwards = Afterwards::Terminate;
    std::int32_t holdMs = 0;
    bool verbose = false;
    std::vector<char*> command;
};

// Written by the signal handlers, read by the event loop: the self-pipe wakes poll()
// when a child ends or when someone asks us to stop.
int g_wakePipe[2] = {-1, -1};
volatile std::sig_atomic_t g_stopRequested = 0;

void OnChild(int) {
    const int saved = errno;
    const char byte = 'c';
    [[maybe_unused]] const ssize_t n = write(g_wakePipe[1], &byte, 1);
    errno = saved;
}

void OnStop(int) {
    g_stopRequested = 1;
    OnChild(0);
}

using tools::NowNs;

void Usage() {
    std::fprintf(stderr,
                 "usage: first_frame [--timeout MS] [--title TEXT] [--keep | --hold MS] [--verbose]"
                 " -- COMMAND [ARG...]\n"
                 "  Starts COMMAND on $DISPLAY and prints, once its first top-level window is\n"
                 "  painted:  first_frame_ms=<ms> pid=<pid> window=<id>\n"
                 "  --timeout MS  give up after MS milliseconds without a painted window (10000)\n"
                 "  --title TEXT  wait for a window with this exact title, from any process,\n"
                 "                instead of a window whose _NET_WM_PID is COMMAND's process\n"
                 "  --keep        leave the program running and exit at once\n"
                 "  --hold MS     leave it running for MS more milliseconds (or until it ends),\n"
                 "                then end it; the default ends it at once\n"
                 "  --verbose     log the X events seen, with times, on stderr\n"
                 "Exit codes: 0 measured, 2 timed out, 3 program ended first, 4 not started,\n"
                 "5 no X server or Damage extension, 64 usage.\n");
}

std::optional<std::int32_t> ParseMs(const char* text) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 0 || value > 86400000)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    std::int32_t i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--") {
            ++i;
            break;
        } else if (arg == "--timeout" && hasValue) {
            const auto ms = ParseMs(argv[++i]);
            if (!ms) return std::nullopt;
            options.timeoutMs = *ms;
        } else if (arg == "--title" && hasValue) {
            options.title = argv[++i];
        } else if (arg == "--keep") {
            options.afterwards = Afterwards::Keep;
        } else if (arg == "--hold" && hasValue) {
            const auto ms = ParseMs(argv[++i]);
            if (!ms) return std::nullopt;
            options.afterwards = Afterwards::Hold;
            options.holdMs = *ms;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            return std::nullopt;
        }
    }
    for (; i < argc; ++i) options.command.push_back(argv[i]);
    if (options.command.empty()) return std::nullopt;
    options.command.push_back(nullptr);
    return options;
}

using tools::GroupChild;

// Starts the command in a process group of its own, so that ending it also ends whatever
// it started. Returns false (and reports why) when it could not.
bool Start(GroupChild& child, const std::vector<char*>& command, std::int64_t& startNs) {
    switch (child.Start(command.data(), GroupChild::Lookup::Search, &startNs)) {
        case GroupChild::Started::Yes:
            return true;
        case GroupChild::Started::NoPipe:
            std::perror("first_frame: pipe2");
            return false;
        case GroupChild::Started::NoFork:
            std::perror("first_frame: fork");
            return false;
        case GroupChild::Started::NoExec:
            std::fprintf(stderr, "first_frame: cannot start %s: %s\n", command[0],
                         std::strerror(child.ExecError()));
            return false;
    }
    return false;
}

class Watcher {
public:
    ~Watcher() {
        if (m_connection) xcb_disconnect(m_connection);
    }

    bool Connect() {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            std::fprintf(stderr, "first_frame: cannot connect to the X server (DISPLAY=%s)\n",
                         std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
            return false;
        }
        const std::optional<std::uint8_t> damageEvent = tools::SetUpDamage(m_connection);
        if (!damageEvent) {
            std::fprintf(stderr, "first_frame: the X server has no Damage extension\n");
            return false;
        }
        m_damageEvent = *damageEvent;

        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_atomPid = tools::InternAtom(m_connection, "_NET_WM_PID");
        m_atomNetName = tools::InternAtom(m_connection, "_NET_WM_NAME");
        m_atomUtf8 = tools::InternAtom(m_connection, "UTF8_STRING");
        // A round trip, so that the root window is watched before the program starts.
        tools::Sync(m_connection);
        return true;
    }

    int Fd() const { return xcb_get_file_descriptor(m_connection); }
    bool Broken() const { return xcb_connection_has_error(m_connection) != 0; }

    // Handles every event already received; returns the first painted window that
    // belongs to the program, if one was seen.
    std::optional<xcb_window_t> Drain(pid_t pid, const std::optional<std::string>& title,
                                      std::int64_t startNs, bool verbose) {
        std::optional<xcb_window_t> found;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(event);
                if (e->parent == m_root) Track(e->window);
                Log(verbose, startNs, "create", e->window);
            } else if (type == XCB_MAP_NOTIFY) {
                Log(verbose, startNs, "map",
                    reinterpret_cast<const xcb_map_notify_event_t*>(event)->window);
            } else if (type == XCB_DESTROY_NOTIFY) {
                m_tracked.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            } else if (type == m_damageEvent && !found) {
                const auto* e = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
                Log(verbose, startNs, "damage", e->drawable);
                const auto it = m_tracked.find(e->drawable);
                if (it != m_tracked.end() && !it->second.judged) {
                    it->second.judged = true;
                    if (Belongs(e->drawable, pid, title)) {
                        found = e->drawable;
                    } else {
                        xcb_damage_destroy(m_connection, it->second.damage);
                    }
                }
            }
            // Errors (type 0) are expected: a window may be gone before its Damage
            // object could be made. Nothing to do about them.
            free(event);
        }
        xcb_flush(m_connection);
        return found;
    }

private:
    struct Tracked {
        xcb_damage_damage_t damage = 0;
        bool judged = false;
    };

    void Track(xcb_window_t window) {
        Tracked tracked;
        tracked.damage = xcb_generate_id(m_connection);
        xcb_damage_create(m_connection, tracked.damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        m_tracked[window] = tracked;
    }

    bool Belongs(xcb_window_t window, pid_t pid, const std::optional<std::string>& title) {
        if (!tools::Viewable(m_connection, window)) return false;
        if (title)
            return tools::WindowTitle(m_connection, window, m_atomNetName, m_atomUtf8) == *title;
        const std::string value =
            tools::ReadProperty(m_connection, window, m_atomPid, XCB_ATOM_CARDINAL);
        if (value.size() != sizeof(std::uint32_t)) return false;
        std::uint32_t windowPid = 0;
        std::memcpy(&windowPid, value.data(), sizeof windowPid);
        return windowPid == static_cast<std::uint32_t>(pid);
    }

    static void Log(bool verbose, std::int64_t startNs, const char* what, xcb_window_t window) {
        if (!verbose) return;
        std::fprintf(stderr, "first_frame: %9.3f ms  %-7s 0x%x\n",
                     static_cast<double>(NowNs() - startNs) / 1e6, what, window);
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    std::uint8_t m_damageEvent = 0;
    xcb_atom_t m_atomPid = XCB_ATOM_NONE;
    xcb_atom_t m_atomNetName = XCB_ATOM_NONE;
    xcb_atom_t m_atomUtf8 = XCB_ATOM_NONE;
    std::map<xcb_window_t, Tracked> m_tracked;
};

void InstallSignals() {
    if (pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("first_frame: pipe2");
        std::exit(static_cast<int>(ExitCode::NotStarted));
    }
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    action.sa_handler = OnChild;
    sigaction(SIGCHLD, &action, nullptr);
    action.sa_flags = SA_RESTART;
    action.sa_handler = OnStop;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// Sleeps until `deadlineNs`, the X connection has input (when `fd` >= 0), or a signal
// arrives; drains the wake pipe.
void WaitForSomething(int fd, std::int64_t deadlineNs) {
    const std::int64_t left = deadlineNs - NowNs();
    if (left <= 0) return;
    pollfd fds[2] = {{g_wakePipe[0], POLLIN, 0}, {fd, POLLIN, 0}};
    const int timeoutMs = static_cast<int>((left + 999999) / 1000000);
    poll(fds, fd >= 0 ? 2 : 1, timeoutMs);
    char buffer[64];
    while (read(g_wakePipe[0], buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        Usage();
        return static_cast<int>(ExitCode::Usage);
    }
    InstallSignals();

    Watcher watcher;
    if (!watcher.Connect()) return static_cast<int>(ExitCode::NoServer);

    GroupChild child;
    std::int64_t startNs = 0;
    if (!Start(child, options->command, startNs)) return static_cast<int>(ExitCode::NotStarted);

    const std::int64_t deadlineNs =
        startNs + static_cast<std::int64_t>(options->timeoutMs) * 1000000;
    std::optional<xcb_window_t> window;
    for (;;) {
        window = watcher.Drain(child.Pid(), options->title, startNs, options->verbose);
        if (window) break;
        if (g_stopRequested) {
            child.Terminate();
            return static_cast<int>(ExitCode::EndedEarly);
        }
        if (watcher.Broken()) {
            std::fprintf(stderr, "first_frame: lost the X server\n");
            child.Terminate();
            return static_cast<int>(ExitCode::NoServer);
        }
        if (child.Reap(GroupChild::Wait::Poll)) {
            std::fprintf(stderr, "first_frame: %s %s before it painted a window\n",
                         options->command[0], child.Describe().c_str());
            return static_cast<int>(ExitCode::EndedEarly);
        }
        if (NowNs() >= deadlineNs) {
            std::fprintf(stderr, "first_frame: no painted window of %s within %d ms\n",
                         options->command[0], options->timeoutMs);
            child.Terminate();
            return static_cast<int>(ExitCode::TimedOut);
        }
        WaitForSomething(watcher.Fd(), deadlineNs);
    }
    const std::int64_t frameNs = NowNs();

    std::printf("first_frame_ms=%.1f pid=%d window=0x%x\n",
                static_cast<double>(frameNs - startNs) / 1e6, static_cast<int>(child.Pid()),
                *window);
    std::fflush(stdout);

    switch (options->afterwards) {
        case Afterwards::Keep:
            return static_cast<int>(ExitCode::Measured);
        case Afterwards::Hold: {
            const std::int64_t holdUntilNs =
                NowNs() + static_cast<std::int64_t>(options->holdMs) * 1000000;
            while (!g_stopRequested && !child.Reap(GroupChild::Wait::Poll) &&
                   NowNs() < holdUntilNs) {
                WaitForSomething(-1, holdUntilNs);
            }
            break;
        }
        case Afterwards::Terminate:
            break;
    }
    child.Terminate();
    return static_cast<int>(ExitCode::Measured);
}
