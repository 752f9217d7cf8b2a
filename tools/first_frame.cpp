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

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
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

enum class ExitCode : std::int32_t {
    Measured = 0,
    TimedOut = 2,
    EndedEarly = 3,
    NotStarted = 4,
    NoServer = 5,
    Usage = 64,
};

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

std::int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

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

class Child {
public:
    // Starts the command in a process group of its own, so that ending it also ends
    // whatever it started. Returns false (and reports why) when exec failed.
    bool Start(const std::vector<char*>& command, std::int64_t& startNs) {
        int execPipe[2];
        if (pipe2(execPipe, O_CLOEXEC) != 0) {
            std::perror("first_frame: pipe2");
            return false;
        }
        startNs = NowNs();
        m_pid = fork();
        if (m_pid < 0) {
            std::perror("first_frame: fork");
            return false;
        }
        if (m_pid == 0) {
            setpgid(0, 0);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            signal(SIGCHLD, SIG_DFL);
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            execvp(command[0], command.data());
            const int error = errno;
            [[maybe_unused]] const ssize_t n = write(execPipe[1], &error, sizeof error);
            _exit(127);
        }
        setpgid(m_pid, m_pid);
        close(execPipe[1]);
        int error = 0;
        ssize_t got;
        do {
            got = read(execPipe[0], &error, sizeof error);
        } while (got < 0 && errno == EINTR);
        close(execPipe[0]);
        if (got == static_cast<ssize_t>(sizeof error)) {
            std::fprintf(stderr, "first_frame: cannot start %s: %s\n", command[0],
                         std::strerror(error));
            Reap(Wait::Block);
            return false;
        }
        return true;
    }

    pid_t Pid() const { return m_pid; }

    enum class Wait { Poll, Block };

    // True once the child has ended (and has been reaped).
    bool Reap(Wait wait) {
        if (m_ended) return true;
        int status = 0;
        pid_t r;
        do {
            r = waitpid(m_pid, &status, wait == Wait::Block ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == m_pid) {
            m_ended = true;
            m_status = status;
        }
        return m_ended;
    }

    std::string Describe() const {
        if (WIFEXITED(m_status))
            return "exited with status " + std::to_string(WEXITSTATUS(m_status));
        if (WIFSIGNALED(m_status))
            return std::string("was killed by signal ") + strsignal(WTERMSIG(m_status));
        return "ended";
    }

    // SIGTERM to the whole group, up to two seconds' grace, then SIGKILL.
    void Terminate() {
        if (m_pid <= 0) return;
        if (!Reap(Wait::Poll)) {
            kill(-m_pid, SIGTERM);
            const std::int64_t deadline = NowNs() + 2000LL * 1000000;
            while (!Reap(Wait::Poll) && NowNs() < deadline) usleep(10000);
        }
        // Anything the program started and left behind goes too.
        kill(-m_pid, SIGKILL);
        Reap(Wait::Block);
    }

private:
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_status = 0;
};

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
        const xcb_query_extension_reply_t* damage =
            xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present) {
            std::fprintf(stderr, "first_frame: the X server has no Damage extension\n");
            return false;
        }
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        // The protocol wants the version agreed before any other Damage request.
        free(xcb_damage_query_version_reply(m_connection,
                                            xcb_damage_query_version(m_connection, 1, 1), nullptr));

        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_atomPid = Atom("_NET_WM_PID");
        m_atomNetName = Atom("_NET_WM_NAME");
        m_atomUtf8 = Atom("UTF8_STRING");
        // A round trip, so that the root window is watched before the program starts.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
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

    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(reply);
        return atom;
    }

    void Track(xcb_window_t window) {
        Tracked tracked;
        tracked.damage = xcb_generate_id(m_connection);
        xcb_damage_create(m_connection, tracked.damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        m_tracked[window] = tracked;
    }

    std::string Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1024),
            nullptr);
        std::string value;
        if (reply && reply->type == type) {
            const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
            value.assign(data, static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        }
        free(reply);
        return value;
    }

    bool Belongs(xcb_window_t window, pid_t pid, const std::optional<std::string>& title) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        if (!viewable) return false;
        if (title) {
            std::string name = Property(window, m_atomNetName, m_atomUtf8);
            if (name.empty()) name = Property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
            return name == *title;
        }
        const std::string value = Property(window, m_atomPid, XCB_ATOM_CARDINAL);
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

    Child child;
    std::int64_t startNs = 0;
    if (!child.Start(options->command, startNs)) return static_cast<int>(ExitCode::NotStarted);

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
        if (child.Reap(Child::Wait::Poll)) {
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
            while (!g_stopRequested && !child.Reap(Child::Wait::Poll) && NowNs() < holdUntilNs) {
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
