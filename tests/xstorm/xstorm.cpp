// Black-box storm: the real kickmoor executable under Xvfb and openbox, driven by random
// X input through XTEST and by the requests a desktop sends (activation, close), the
// program started again whenever it ends. After every run it checks the exit status and
// the run's stderr; during a run it checks that the program answers _NET_WM_PING within
// a few seconds and that one of its windows stays on screen.
//
// Usage: xstorm --program PATH --openbox-rc FILE [--seed N] [--events N] [--out DIR]
//               [--keep-going]
// --keep-going records a failure (its stderr and last input stay in DIR) and goes on
// with a new run; the exit status is 1 if anything failed. XSTORM_HOLD=SECONDS keeps
// the X server and the program as they are for that long after a failure, to look at.
//
// The input of step n depends only on the seed and n (each step draws from its own
// generator), so a failure's seed and event number say what was sent; where it lands
// depends on which windows the program shows at that moment.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How long the program may take to answer a ping, to show its first window after a
// start (the sanitizer build starts slowly), and to show no window while it switches.
constexpr double kPingLimitS = 5.0;
constexpr double kFirstWindowLimitS = 15.0;
constexpr double kNoWindowLimitS = 3.0;
// A window the window manager hid (iconified or shaded by the storm's own input) is
// brought back after this long, as a player would from the taskbar.
constexpr double kRestoreAfterS = 0.5;
constexpr double kScanEveryS = 0.04;
constexpr double kPingEveryS = 0.25;
constexpr std::uint32_t kPingStampBase = 0x40000000u;

// Cyrillic, Latin-1, CJK, outside the basic plane, right-to-left, a direction override,
// a zero-width space, a combining accent, the replacement character.
constexpr std::uint32_t kWideChars[] = {
    0x0430, 0x0431, 0x0436,  0x044F,  0x0401, 0x0451, 0x0416, 0x042F, 0x0417, 0x00E9, 0x00DF,
    0x6F22, 0x5B57, 0x1F600, 0x1F3C6, 0x20AC, 0x05D0, 0x0627, 0x202E, 0x200B, 0x0301, 0xFFFD};

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// SplitMix64: small, fast, and the same on every machine.
struct Rng {
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    int Under(int n) {
        return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n));
    }
    int Range(int lo, int hi) { return lo + Under(hi - lo + 1); }
    bool Chance(double p) { return Uniform() < p; }
};

Rng StreamRng(std::uint64_t seed, std::uint64_t stream, std::uint64_t index) {
    Rng r{seed * 0xD6E8FEB86659FD93ull ^ stream * 0xA0761D6478BD642Full ^ index};
    r.Next();
    r.Next();
    return r;
}

// Picks an index by weight.
int Pick(Rng& r, const std::vector<double>& weights) {
    double total = 0;
    for (double w : weights) total += w;
    double x = r.Uniform() * total;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (x < weights[i]) return static_cast<int>(i);
        x -= weights[i];
    }
    return static_cast<int>(weights.size()) - 1;
}

[[noreturn]] void Die(const std::string& message) {
    std::fprintf(stderr, "xstorm: %s\n", message.c_str());
    std::exit(2);
}

// Starts a child that dies with us, its stdout and stderr in logPath. keepFd stays open
// in the child (Xvfb's -displayfd).
pid_t Spawn(const std::vector<std::string>& argv, const std::string& logPath, int keepFd = -1) {
    const pid_t pid = fork();
    if (pid < 0) Die("fork failed");
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepFd) close(fd);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        std::fprintf(stderr, "xstorm: cannot start %s\n", args[0]);
        _exit(127);
    }
    return pid;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Tail(const std::string& text, int lines) {
    std::size_t pos = text.size();
    for (int n = 0; n <= lines && pos > 0; ++n) {
        pos = text.rfind('\n', pos - 1);
        if (pos == std::string::npos) return text;
    }
    return text.substr(pos + 1);
}

// Why a finished run's stderr counts as a failure, or "" when it is clean.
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

// Windows vanish between a query and its use all the time here; such errors are
// expected and ignored.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}
int XServerLost(Display*) {
    std::fprintf(stderr, "xstorm: FAIL: the connection to the X server was lost\n");
    std::_Exit(1);
}

struct Win {
    Window id = 0;
    std::string title;
    bool pingable = false;
    int mapState = IsUnmapped;
    bool hiddenByWm = false;         // iconified or shaded by the window manager
    bool iconic = false;             // iconified: unmapped, yet managed and in the taskbar
    int x = 0, y = 0, w = 0, h = 0;  // client area in root coordinates
    long left = 0, right = 0, top = 0, bottom = 0;  // frame extents
};

struct Known {
    bool ours = false;
    std::string title;
    bool pingable = false;
};

// Thrown by a failure under --keep-going: the run is ended and the storm goes on.
struct RunFailed {};

struct Options {
    std::string program;
    std::uint64_t seed = 1;
    long events = 5000;
    std::string out = "xstorm-out";
    std::string openboxRc;
    bool keepGoing = false;
};

class Storm {
public:
    explicit Storm(Options o) : m_opt(std::move(o)) {}
    int Run();

private:
    // Environment.
    void StartServer();
    void StartWindowManager();
    void StartProgram();
    void EndProgramAtTheEnd();
    void FinishRun(int status);
    [[noreturn]] void Fail(const std::string& what);

    // Watching.
    void Service();
    void Wait(double ms);
    void Scan();
    void CheckLiveness();
    void HandleXEvents();
    bool WmAnswers(double seconds);
    void Unstick();
    void OnWmHang();
    void AbandonRun();
    std::string PropertyString(Window w, Atom property);
    long PropertyCard(Window w, Atom property, long fallback);
    bool HasState(Window w, Atom state);

    // Input.
    void Step(long step);
    void Act(Rng& r, int kind);
    void CloseSomehow(Rng& r);
    const Win* Target(Rng& r);
    const Win* AnyViewable(Rng& r);
    void PointFor(Rng& r, const Win* t, int& x, int& y);
    void Move(int x, int y);
    void Button(int b, bool down);
    void Key(KeyCode k, bool down);
    void Tap(KeySym sym, bool shift = false, bool alt = false, bool ctrl = false);
    void TypeChar(std::uint32_t codepoint);
    int RandomButton(Rng& r);
    void SendMessage(Window to, Window about, Atom type, long d0, long d1, long d2, long d3,
                     bool toRoot);
    void Log(const std::string& line);

    Options m_opt;
    Display* m_dpy = nullptr;
    Window m_root = 0;
    int m_screenW = 0, m_screenH = 0;
    int m_buttons = 5;
    KeyCode m_spare = 0;
    std::map<std::uint32_t, KeyCode> m_wideKeys;
    KeySym m_spareSym = NoSymbol;
    std::string m_display;
    pid_t m_xvfb = -1, m_wm = -1, m_prog = -1;

    Atom a_pid, a_clientList, a_active, a_closeWindow, a_protocols, a_delete, a_ping, a_extents,
        a_name, a_utf8, a_state, a_shaded, a_check, a_wmState, a_requestExtents;
    Window m_probe = 0;
    bool m_wmAnswered = false;

    Clock::time_point m_begin;
    long m_event = 0;
    long m_step = 0;
    int m_run = 0;
    Clock::time_point m_runStart;
    std::string m_runLog;
    double m_closeChance = 0;
    bool m_seenWindow = false;
    Clock::time_point m_lastViewable;
    Clock::time_point m_hiddenSince;
    bool m_hidden = false;
    int m_restoreTries = 0;
    Clock::time_point m_lastScan;
    Clock::time_point m_lastClose;
    bool m_closedThisRun = false;
    std::map<Window, Known> m_known;
    std::vector<Win> m_wins;
    Window m_activeWin = 0;
    std::set<int> m_held;

    // The ping in flight.
    bool m_pinging = false;
    std::uint32_t m_pingStamp = 0;
    Window m_pingWin = 0;
    Clock::time_point m_pingSent;
    Clock::time_point m_lastPong;
    long m_pongs = 0;
    double m_slowestPongMs = 0;

    // Figures for the summary.
    std::map<std::string, long> m_kinds;
    std::map<std::string, std::set<std::pair<int, Window>>> m_seen;
    long m_restores = 0;
    int m_wmRestarts = 0;
    int m_failures = 0;
    int m_wmHangs = 0;
    int m_abandoned = 0;
    bool m_unstuck = false;
    long m_runsClosed = 0, m_runsEndedThemselves = 0;
    std::deque<std::string> m_recent;
};

void Storm::Log(const std::string& line) {
    m_recent.push_back("event " + std::to_string(m_event) + " step " + std::to_string(m_step) +
                       ": " + line);
    if (m_recent.size() > 3000) m_recent.pop_front();
}

void Storm::Fail(const std::string& what) {
    ++m_failures;
    const std::string tag = m_opt.keepGoing ? "failure-" + std::to_string(m_failures) : "last";
    std::printf("xstorm: FAIL: %s\n", what.c_str());
    std::printf("xstorm: seed %llu, event %ld (step %ld), program run %d, %.1f s into the storm\n",
                static_cast<unsigned long long>(m_opt.seed), m_event, m_step, m_run,
                Since(m_begin));
    const std::string actions = m_opt.out + "/" + tag + "-actions.txt";
    {
        std::ofstream f(actions);
        for (const auto& l : m_recent) f << l << '\n';
    }
    std::printf("xstorm: the last input sent: %s\n", actions.c_str());
    static const char* const kStates[] = {"unmapped", "unviewable", "viewable"};
    for (const auto& w : m_wins)
        std::printf("xstorm: window 0x%lx \"%s\" %s, WM_STATE %ld, client %dx%d at %d,%d\n", w.id,
                    w.title.c_str(), kStates[std::clamp(w.mapState, 0, 2)],
                    PropertyCard(w.id, a_wmState, -1), w.w, w.h, w.x, w.y);
    if (!m_runLog.empty()) {
        std::printf("xstorm: stderr of the run: %s\n", m_runLog.c_str());
        const std::string tail = Tail(ReadFile(m_runLog), 40);
        if (!tail.empty())
            std::printf("---- its last lines ----\n%s\n------------------------\n", tail.c_str());
    }
    std::fflush(stdout);
    if (getenv("XSTORM_HOLD")) {
        std::printf("xstorm: holding DISPLAY=%s\n", m_display.c_str());
        std::fflush(stdout);
        sleep(static_cast<unsigned>(atoi(getenv("XSTORM_HOLD"))));
    }
    if (m_prog > 0) {
        kill(m_prog, SIGKILL);
        waitpid(m_prog, nullptr, 0);
        m_prog = -1;
    }
    if (m_opt.keepGoing) {
        // The run's stderr stays beside its actions; the next run starts afresh.
        m_runLog.clear();
        m_pinging = false;
        throw RunFailed{};
    }
    if (m_wm > 0) kill(m_wm, SIGKILL);
    if (m_xvfb > 0) kill(m_xvfb, SIGKILL);
    std::exit(1);
}

void Storm::StartServer() {
    int fds[2];
    if (pipe(fds) != 0) Die("pipe failed");
    m_xvfb = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                    "-nolisten", "tcp"},
                   m_opt.out + "/xvfb.log", fds[1]);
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
    if (number.empty()) Die("Xvfb did not start (see " + m_opt.out + "/xvfb.log)");
    m_display = ":" + number;
    setenv("DISPLAY", m_display.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("WAYLAND_DISPLAY");
    m_dpy = XOpenDisplay(m_display.c_str());
    if (!m_dpy) Die("cannot open display " + m_display);
    XSetErrorHandler(IgnoreXError);
    XSetIOErrorHandler(XServerLost);
    int ev, er, major, minor;
    if (!XTestQueryExtension(m_dpy, &ev, &er, &major, &minor)) Die("the X server has no XTEST");
    m_root = DefaultRootWindow(m_dpy);
    m_screenW = DisplayWidth(m_dpy, DefaultScreen(m_dpy));
    m_screenH = DisplayHeight(m_dpy, DefaultScreen(m_dpy));
    unsigned char map[256];
    m_buttons = XGetPointerMapping(m_dpy, map, 256);
    if (m_buttons < 3) m_buttons = 3;

    auto atom = [&](const char* name) { return XInternAtom(m_dpy, name, False); };
    a_pid = atom("_NET_WM_PID");
    a_clientList = atom("_NET_CLIENT_LIST");
    a_active = atom("_NET_ACTIVE_WINDOW");
    a_closeWindow = atom("_NET_CLOSE_WINDOW");
    a_protocols = atom("WM_PROTOCOLS");
    a_delete = atom("WM_DELETE_WINDOW");
    a_ping = atom("_NET_WM_PING");
    a_extents = atom("_NET_FRAME_EXTENTS");
    a_name = atom("_NET_WM_NAME");
    a_utf8 = atom("UTF8_STRING");
    a_state = atom("_NET_WM_STATE");
    a_shaded = atom("_NET_WM_STATE_SHADED");
    a_check = atom("_NET_SUPPORTING_WM_CHECK");
    a_wmState = atom("WM_STATE");
    a_requestExtents = atom("_NET_REQUEST_FRAME_EXTENTS");

    // Keycodes with no symbol carry the characters the keyboard map lacks, as xdotool
    // does it, but mapped once here, before any other client runs: every change of the
    // map makes openbox reload its keyboard, which at typing speed keeps it busy for
    // good.
    int minKc, maxKc, per;
    XDisplayKeycodes(m_dpy, &minKc, &maxKc);
    KeySym* syms = XGetKeyboardMapping(m_dpy, static_cast<KeyCode>(minKc), maxKc - minKc + 1, &per);
    std::vector<KeyCode> spare;
    for (int kc = maxKc; kc >= minKc; --kc) {
        bool empty = true;
        for (int i = 0; i < per; ++i)
            if (syms[(kc - minKc) * per + i] != NoSymbol) empty = false;
        if (empty) spare.push_back(static_cast<KeyCode>(kc));
    }
    XFree(syms);
    if (spare.empty()) Die("no spare keycode for typing wide characters");
    m_spare = spare.back();
    spare.pop_back();
    for (std::uint32_t cp : kWideChars) {
        if (spare.empty()) break;
        KeySym sym = cp < 0x100 ? cp : (0x01000000u | cp);
        XChangeKeyboardMapping(m_dpy, spare.back(), 1, &sym, 1);
        m_wideKeys[cp] = spare.back();
        spare.pop_back();
    }
    XSync(m_dpy, False);
    // Only the answers to our pings come to the root window this way.
    XSelectInput(m_dpy, m_root, SubstructureNotifyMask | StructureNotifyMask);
}

void Storm::StartWindowManager() {
    m_wm = Spawn({"openbox", "--config-file", m_opt.openboxRc}, m_opt.out + "/openbox.log");
    const auto start = Clock::now();
    while (Since(start) < 20) {
        if (PropertyCard(m_root, a_check, 0) != 0) {
            // The window manager answers a frame-extents request on this never-mapped
            // window by setting a property on it: that tells a hung window manager from
            // a program that shows nothing.
            if (m_probe) XDestroyWindow(m_dpy, m_probe);
            m_probe = XCreateSimpleWindow(m_dpy, m_root, 0, 0, 1, 1, 0, 0, 0);
            XSelectInput(m_dpy, m_probe, PropertyChangeMask);
            return;
        }
        usleep(50000);
    }
    Die("openbox did not start (see " + m_opt.out + "/openbox.log)");
}

void Storm::StartProgram() {
    Unstick();
    m_unstuck = false;
    ++m_run;
    m_runLog = m_opt.out + "/run-" + std::to_string(m_run) + ".stderr";
    m_prog = Spawn({m_opt.program}, m_runLog);
    m_runStart = Clock::now();
    m_seenWindow = false;
    m_hidden = false;
    m_pinging = false;
    m_closedThisRun = false;
    m_known.clear();
    m_wins.clear();
    // Some runs are closed soon, some live through whole tournaments.
    Rng r = StreamRng(m_opt.seed, 2, static_cast<std::uint64_t>(m_run));
    static const double kChances[] = {1.0 / 150, 1.0 / 800, 1.0 / 5000};
    m_closeChance = kChances[Pick(r, {0.35, 0.4, 0.25})];
    Log("start of program run " + std::to_string(m_run));
}

void Storm::FinishRun(int status) {
    m_prog = -1;
    const std::string log = ReadFile(m_runLog);
    if (WIFSIGNALED(status))
        Fail("the program was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
             strsignal(WTERMSIG(status)) + ")");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail("the program ended with exit status " + std::to_string(WEXITSTATUS(status)));
    if (!m_seenWindow) Fail("the program ended before any of its windows was on screen");
    const std::string fault = StderrFault(log);
    if (!fault.empty()) Fail(fault);
    if (m_closedThisRun && Since(m_lastClose) < 3.0)
        ++m_runsClosed;
    else
        ++m_runsEndedThemselves;
    unlink(m_runLog.c_str());
    m_runLog.clear();
    Log("end of program run " + std::to_string(m_run) + ", exit status 0");
}

std::string Storm::PropertyString(Window w, Atom property) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    std::string s;
    if (XGetWindowProperty(m_dpy, w, property, 0, 256, False, AnyPropertyType, &type, &format, &n,
                           &after, &data) == Success &&
        data) {
        if (format == 8) s.assign(reinterpret_cast<char*>(data), n);
        XFree(data);
    }
    return s;
}

long Storm::PropertyCard(Window w, Atom property, long fallback) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    long v = fallback;
    if (XGetWindowProperty(m_dpy, w, property, 0, 1, False, AnyPropertyType, &type, &format, &n,
                           &after, &data) == Success &&
        data) {
        if (format == 32 && n >= 1) v = reinterpret_cast<long*>(data)[0];
        XFree(data);
    }
    return v;
}

bool Storm::HasState(Window w, Atom state) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    bool has = false;
    if (XGetWindowProperty(m_dpy, w, a_state, 0, 32, False, XA_ATOM, &type, &format, &n, &after,
                           &data) == Success &&
        data) {
        auto* atoms = reinterpret_cast<long*>(data);
        for (unsigned long i = 0; i < n; ++i)
            if (static_cast<Atom>(atoms[i]) == state) has = true;
        XFree(data);
    }
    return has;
}

// Finds the program's top-level windows: managed ones through the window manager's
// client list, withdrawn and not yet managed ones among the root's children.
void Storm::Scan() {
    m_lastScan = Clock::now();
    m_wins.clear();
    if (m_prog <= 0) return;
    std::vector<Window> ids;
    std::set<Window> managed;
    Window rootRet, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(m_dpy, m_root, &rootRet, &parent, &children, &count) && children) {
        ids.assign(children, children + count);
        XFree(children);
    }
    {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_dpy, m_root, a_clientList, 0, 1024, False, XA_WINDOW, &type,
                               &format, &n, &after, &data) == Success &&
            data) {
            auto* list = reinterpret_cast<long*>(data);
            for (unsigned long i = 0; i < n; ++i) {
                ids.push_back(static_cast<Window>(list[i]));
                managed.insert(static_cast<Window>(list[i]));
            }
            XFree(data);
        }
    }
    m_activeWin = static_cast<Window>(PropertyCard(m_root, a_active, 0));
    std::set<Window> done;
    for (Window id : ids) {
        if (!done.insert(id).second) continue;
        auto it = m_known.find(id);
        if (it == m_known.end() || (!it->second.ours)) {
            // Qt sets the pid when it creates a window; one seen before that is asked again.
            const long pid = PropertyCard(id, a_pid, -1);
            if (pid != m_prog) {
                if (pid != -1) m_known[id] = Known{};
                continue;
            }
            Known k;
            k.ours = true;
            Atom* protocols = nullptr;
            int np = 0;
            if (XGetWMProtocols(m_dpy, id, &protocols, &np)) {
                for (int i = 0; i < np; ++i)
                    if (protocols[i] == a_ping) k.pingable = true;
                XFree(protocols);
            }
            it = m_known.insert_or_assign(id, k).first;
        }
        if (it->second.title.empty()) it->second.title = PropertyString(id, a_name);
        XWindowAttributes attr;
        if (!XGetWindowAttributes(m_dpy, id, &attr) || attr.override_redirect) continue;
        Win w;
        w.id = id;
        w.title = it->second.title;
        w.pingable = it->second.pingable;
        w.mapState = attr.map_state;
        w.w = attr.width;
        w.h = attr.height;
        if (attr.map_state != IsViewable) {
            // A window the window manager iconified stays in its client list with WM_STATE
            // Iconic; the program's own Hide withdraws it from both.
            w.iconic = managed.count(id) && PropertyCard(id, a_wmState, 0) == IconicState;
            w.hiddenByWm = w.iconic;
        } else {
            Window child;
            XTranslateCoordinates(m_dpy, id, m_root, 0, 0, &w.x, &w.y, &child);
            w.hiddenByWm = HasState(id, a_shaded);
            Atom type;
            int format;
            unsigned long n, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_dpy, id, a_extents, 0, 4, False, XA_CARDINAL, &type, &format,
                                   &n, &after, &data) == Success &&
                data) {
                if (n == 4) {
                    auto* e = reinterpret_cast<long*>(data);
                    w.left = e[0];
                    w.right = e[1];
                    w.top = e[2];
                    w.bottom = e[3];
                }
                XFree(data);
            }
            m_seen[w.title.empty() ? "(untitled)" : w.title].insert({m_run, id});
        }
        m_wins.push_back(w);
    }
}

void Storm::HandleXEvents() {
    while (XPending(m_dpy)) {
        XEvent e;
        XNextEvent(m_dpy, &e);
        if (e.type == PropertyNotify && e.xproperty.window == m_probe &&
            e.xproperty.atom == a_extents && e.xproperty.state == PropertyNewValue) {
            m_wmAnswered = true;
            continue;
        }
        if (e.type == MappingNotify) {
            XRefreshKeyboardMapping(&e.xmapping);
            continue;
        }
        if (e.type != ClientMessage || e.xclient.message_type != a_protocols) continue;
        if (static_cast<Atom>(e.xclient.data.l[0]) != a_ping) continue;
        const auto stamp = static_cast<std::uint32_t>(e.xclient.data.l[1]);
        if (m_pinging && stamp == m_pingStamp) {
            const double ms = Since(m_pingSent) * 1000.0;
            m_slowestPongMs = std::max(m_slowestPongMs, ms);
            ++m_pongs;
            m_pinging = false;
            m_lastPong = Clock::now();
        }
    }
}

bool Storm::WmAnswers(double seconds) {
    m_wmAnswered = false;
    const auto start = Clock::now();
    auto asked = start - std::chrono::seconds(1);
    while (!m_wmAnswered && Since(start) < seconds) {
        // Asked again now and then: openbox drops requests while it is starting.
        if (Since(asked) > 0.2) {
            XDeleteProperty(m_dpy, m_probe, a_extents);
            SendMessage(m_root, m_probe, a_requestExtents, 0, 0, 0, 0, true);
            XFlush(m_dpy);
            asked = Clock::now();
        }
        pollfd p{ConnectionNumber(m_dpy), POLLIN, 0};
        poll(&p, 1, 10);
        HandleXEvents();
    }
    return m_wmAnswered;
}

// What a player does when nothing shows: let go of the buttons, Escape out of a menu.
void Storm::Unstick() {
    for (int b : std::set<int>(m_held)) Button(b, false);
    Tap(XK_Escape);
    Tap(XK_Escape);
    XFlush(m_dpy);
}

// Openbox now and then stops handling events (it neither maps new windows nor answers
// the probe). That is not the program's fault: the run is abandoned and counted, and a
// new window manager and a new run start.
void Storm::OnWmHang() {
    ++m_wmHangs;
    Log("openbox does not answer; it and the program are ended, and both start again");
    kill(m_wm, SIGKILL);
    waitpid(m_wm, nullptr, 0);
    rename((m_opt.out + "/openbox.log").c_str(),
           (m_opt.out + "/openbox-hung-" + std::to_string(m_wmHangs) + ".log").c_str());
    if (m_wmHangs > 50) Fail("openbox stopped answering more than 50 times");
    AbandonRun();
    XDeleteProperty(m_dpy, m_root, a_check);
    StartWindowManager();
}

// Ends a run that the window manager's fault made meaningless; what the program wrote
// to stderr up to here is still checked.
void Storm::AbandonRun() {
    if (m_prog > 0) {
        kill(m_prog, SIGKILL);
        int status = 0;
        waitpid(m_prog, &status, 0);
        m_prog = -1;
        const std::string fault = StderrFault(ReadFile(m_runLog));
        if (!fault.empty()) Fail(fault);
        ++m_abandoned;
    }
    unlink(m_runLog.c_str());
    m_runLog.clear();
    m_pinging = false;
    for (int b : std::set<int>(m_held)) Button(b, false);
}

void Storm::CheckLiveness() {
    bool viewable = false, open = false;
    const Win* hiddenByWm = nullptr;
    for (const auto& w : m_wins) {
        // An iconified window is still the player's to bring back from the taskbar.
        if (w.mapState == IsViewable || w.iconic) viewable = true;
        if (w.mapState == IsViewable && !w.hiddenByWm) open = true;
        if (w.hiddenByWm) hiddenByWm = &w;
    }
    if (viewable) {
        m_seenWindow = true;
        m_lastViewable = Clock::now();
    } else {
        const double waited = m_seenWindow ? Since(m_lastViewable) : Since(m_runStart);
        const double limit = m_seenWindow ? kNoWindowLimitS : kFirstWindowLimitS;
        if (waited > limit / 2 && !m_unstuck) {
            Unstick();
            m_unstuck = true;
        }
        if (waited > limit) {
            if (!WmAnswers(2.0)) {
                OnWmHang();
                return;
            }
            Fail(m_seenWindow ? "no window of the program on screen for more than " +
                                    std::to_string(static_cast<int>(kNoWindowLimitS)) + " s"
                              : "no window of the program on screen " +
                                    std::to_string(static_cast<int>(kFirstWindowLimitS)) +
                                    " s after its start");
        }
    }
    if (viewable) m_unstuck = false;
    // The storm's own input iconifies and shades windows (the window menu, the wheel on
    // a title bar); when nothing else is open, it brings one back as a player would from
    // the taskbar: activation, unshading, and at last a map request.
    if (open || !hiddenByWm) {
        m_hidden = false;
    } else if (!m_hidden) {
        m_hidden = true;
        m_hiddenSince = Clock::now();
        m_restoreTries = 0;
    } else if (Since(m_hiddenSince) > kRestoreAfterS) {
        SendMessage(m_root, hiddenByWm->id, a_active, 2, CurrentTime, 0, 0, true);
        SendMessage(m_root, hiddenByWm->id, a_state, 0, static_cast<long>(a_shaded), 0, 2, true);
        // Openbox now and then keeps a window iconified against a request; its window
        // cycling brings it back.
        if (++m_restoreTries % 3 == 0) Tap(XK_Tab, false, true);
        XFlush(m_dpy);
        ++m_restores;
        m_hiddenSince = Clock::now();
        Log("bring back a window the window manager hid: \"" + hiddenByWm->title + "\"");
    }

    if (m_pinging) {
        bool exists = false;
        for (const auto& w : m_wins)
            if (w.id == m_pingWin) exists = true;
        XWindowAttributes attr;
        // A window the program destroyed (a message box after its OK) takes its ping
        // with it: that proves the program ran, so the next ping goes elsewhere.
        if (!exists && !XGetWindowAttributes(m_dpy, m_pingWin, &attr)) {
            m_pinging = false;
        } else if (Since(m_pingSent) > kPingLimitS) {
            Fail("the program did not answer _NET_WM_PING within " +
                 std::to_string(static_cast<int>(kPingLimitS)) + " s (window 0x" +
                 [&] {
                     char b[32];
                     std::snprintf(b, sizeof b, "%lx", m_pingWin);
                     return std::string(b);
                 }() +
                 ")");
        }
    }
    if (!m_pinging && Since(m_lastPong) > kPingEveryS) {
        for (const auto& w : m_wins) {
            if ((w.mapState != IsViewable && !w.iconic) || !w.pingable) continue;
            m_pingStamp = kPingStampBase + static_cast<std::uint32_t>(m_pongs + 1) * 7u;
            m_pingWin = w.id;
            SendMessage(w.id, w.id, a_protocols, static_cast<long>(a_ping), m_pingStamp,
                        static_cast<long>(w.id), 0, false);
            XFlush(m_dpy);
            m_pinging = true;
            m_pingSent = Clock::now();
            break;
        }
    }
}

// Everything that must go on while the storm waits.
void Storm::Service() {
    HandleXEvents();
    int status = 0;
    if (m_wm > 0 && waitpid(m_wm, &status, WNOHANG) == m_wm) {
        // A fault of the window manager is not the program's: it is counted, its log
        // kept, and a new one takes over, as on a desktop. The run is abandoned, for a
        // window the program showed meanwhile was never put on screen.
        ++m_wmRestarts;
        rename((m_opt.out + "/openbox.log").c_str(),
               (m_opt.out + "/openbox-" + std::to_string(m_wmRestarts) + ".log").c_str());
        Log("openbox ended with status " + std::to_string(status) + "; a new one starts");
        if (m_wmRestarts > 50) Fail("openbox ended more than 50 times");
        AbandonRun();
        XDeleteProperty(m_dpy, m_root, a_check);
        StartWindowManager();
        return;
    }
    if (m_prog > 0 && waitpid(m_prog, &status, WNOHANG) == m_prog) {
        FinishRun(status);
        return;
    }
    if (m_prog > 0 && Since(m_lastScan) >= kScanEveryS) {
        Scan();
        CheckLiveness();
    }
}

void Storm::Wait(double ms) {
    XFlush(m_dpy);
    const auto until = Clock::now() + std::chrono::microseconds(static_cast<long>(ms * 1000));
    do {
        Service();
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{ConnectionNumber(m_dpy), POLLIN, 0};
        poll(&p, 1, static_cast<int>(std::min<long>(left, 5)));
    } while (Clock::now() < until);
}

void Storm::SendMessage(Window to, Window about, Atom type, long d0, long d1, long d2, long d3,
                        bool toRoot) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = about;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = d0;
    e.xclient.data.l[1] = d1;
    e.xclient.data.l[2] = d2;
    e.xclient.data.l[3] = d3;
    XSendEvent(m_dpy, to, False,
               toRoot ? (SubstructureNotifyMask | SubstructureRedirectMask) : NoEventMask, &e);
}

void Storm::Move(int x, int y) {
    XTestFakeMotionEvent(m_dpy, -1, std::clamp(x, 0, m_screenW - 1),
                         std::clamp(y, 0, m_screenH - 1), CurrentTime);
}

void Storm::Button(int b, bool down) {
    XTestFakeButtonEvent(m_dpy, static_cast<unsigned>(b), down, CurrentTime);
    if (down)
        m_held.insert(b);
    else
        m_held.erase(b);
}

void Storm::Key(KeyCode k, bool down) {
    XTestFakeKeyEvent(m_dpy, k, down, CurrentTime);
}

void Storm::Tap(KeySym sym, bool shift, bool alt, bool ctrl) {
    const KeyCode k = XKeysymToKeycode(m_dpy, sym);
    if (!k) return;
    const KeyCode shiftK = XKeysymToKeycode(m_dpy, XK_Shift_L);
    const KeyCode altK = XKeysymToKeycode(m_dpy, XK_Alt_L);
    const KeyCode ctrlK = XKeysymToKeycode(m_dpy, XK_Control_L);
    if (ctrl) Key(ctrlK, true);
    if (alt) Key(altK, true);
    if (shift) Key(shiftK, true);
    Key(k, true);
    Key(k, false);
    if (shift) Key(shiftK, false);
    if (alt) Key(altK, false);
    if (ctrl) Key(ctrlK, false);
}

// A character the keyboard map lacks: its own keycode, or else the last spare keycode
// gets its keysym first.
void Storm::TypeChar(std::uint32_t cp) {
    if (const auto it = m_wideKeys.find(cp); it != m_wideKeys.end()) {
        Key(it->second, true);
        Key(it->second, false);
        return;
    }
    const KeySym sym = cp < 0x100 ? cp : (0x01000000u | cp);
    if (m_spareSym != sym) {
        KeySym s = sym;
        XChangeKeyboardMapping(m_dpy, m_spare, 1, &s, 1);
        m_spareSym = sym;
    }
    Key(m_spare, true);
    Key(m_spare, false);
}

int Storm::RandomButton(Rng& r) {
    switch (Pick(r, {55, 10, 15, 8, 12})) {
        case 0:
            return 1;
        case 1:
            return 2;
        case 2:
            return 3;
        case 3:
            return r.Range(8, std::max(8, m_buttons));
        default:
            return r.Range(1, m_buttons);
    }
}

const Win* Storm::AnyViewable(Rng& r) {
    std::vector<const Win*> v;
    for (const auto& w : m_wins)
        if (w.mapState == IsViewable) v.push_back(&w);
    if (v.empty()) return nullptr;
    return v[static_cast<std::size_t>(r.Under(static_cast<int>(v.size())))];
}

// Mostly the active window (a message box takes the focus when it opens), else any.
const Win* Storm::Target(Rng& r) {
    const bool preferActive = r.Chance(0.7);
    const Win* any = AnyViewable(r);
    if (preferActive)
        for (const auto& w : m_wins)
            if (w.id == m_activeWin && w.mapState == IsViewable) return &w;
    return any;
}

void Storm::PointFor(Rng& r, const Win* t, int& x, int& y) {
    const int where = Pick(r, {80, 6, 10, 4});
    const int rx = r.Under(1 << 20), ry = r.Under(1 << 20);
    if (!t || where == 3) {
        x = rx % m_screenW;
        y = ry % m_screenH;
        return;
    }
    if (where == 0) {  // the client area
        x = t->x + rx % std::max(1, t->w);
        y = t->y + ry % std::max(1, t->h);
    } else if (where == 1 && t->top > 0) {  // the title bar, short of its buttons
        const int fx = t->x - static_cast<int>(t->left);
        const int fw = t->w + static_cast<int>(t->left + t->right);
        x = fx + rx % std::max(1, fw - 60);
        y = t->y - static_cast<int>(t->top) + ry % static_cast<int>(t->top);
    } else {  // around the frame
        const int fx = t->x - static_cast<int>(t->left) - 40;
        const int fy = t->y - static_cast<int>(t->top) - 40;
        x = fx + rx % (t->w + static_cast<int>(t->left + t->right) + 80);
        y = fy + ry % (t->h + static_cast<int>(t->top + t->bottom) + 80);
    }
}

// Ends the program the ways a desktop does.
void Storm::CloseSomehow(Rng& r) {
    const Win* t = Target(r);
    m_closedThisRun = true;
    m_lastClose = Clock::now();
    const int how = r.Under(4);
    if (!t) {
        Tap(XK_F4, false, true);
        Log("close: Alt+F4 with no window on screen");
        return;
    }
    switch (how) {
        case 0:
            Tap(XK_F4, false, true);
            Log("close: Alt+F4");
            break;
        case 1:
            SendMessage(t->id, t->id, a_protocols, static_cast<long>(a_delete), CurrentTime, 0, 0,
                        false);
            Log("close: WM_DELETE_WINDOW to \"" + t->title + "\"");
            break;
        case 2:
            SendMessage(m_root, t->id, a_closeWindow, CurrentTime, 2, 0, 0, true);
            Log("close: _NET_CLOSE_WINDOW for \"" + t->title + "\"");
            break;
        default: {
            // The close button sits at the right end of the title bar.
            const int x = t->x + t->w + static_cast<int>(t->right) - r.Range(6, 14);
            const int y =
                t->y - static_cast<int>(t->top) + std::max<int>(1, static_cast<int>(t->top) / 2);
            Move(x, y);
            Wait(r.Range(5, 30));
            Button(1, true);
            Wait(r.Range(20, 80));
            Button(1, false);
            Log("close: click on the title bar's close button of \"" + t->title + "\" at " +
                std::to_string(x) + "," + std::to_string(y));
            break;
        }
    }
    ++m_kinds["close"];
}

enum Kind {
    kMove,
    kClick,
    kDoubleClick,
    kDrag,
    kHold,
    kRelease,
    kWheel,
    kKey,
    kWide,
    kAltTab,
    kAltSpace,
    kAltEscape,
    kActivate,
    kPause,
    kClickThenKey,
    kKindCount
};
const char* const kKindNames[] = {
    "move",      "click",   "double-click", "drag",       "hold",     "release", "wheel",    "key",
    "wide-char", "alt-tab", "alt-space",    "alt-escape", "activate", "pause",   "click+key"};

void Storm::Act(Rng& r, int kind) {
    ++m_event;
    ++m_kinds[kKindNames[kind]];
    const Win* t = Target(r);
    const std::string on = t ? " on \"" + t->title + "\"" : " (no window)";
    int x = 0, y = 0;
    PointFor(r, t, x, y);
    const std::string at = " at " + std::to_string(x) + "," + std::to_string(y);
    switch (kind) {
        case kMove: {
            const int steps = r.Range(1, 4);
            for (int i = 0; i < steps; ++i) {
                int mx, my;
                PointFor(r, t, mx, my);
                Move(mx, my);
            }
            Log("move" + on);
            break;
        }
        case kClick: {
            const int b = RandomButton(r);
            Move(x, y);
            if (m_held.count(b)) Button(b, false);
            Button(b, true);
            Button(b, false);
            Log("click b" + std::to_string(b) + at + on);
            break;
        }
        case kDoubleClick: {
            const int b = r.Chance(0.8) ? 1 : RandomButton(r);
            const int gap = r.Range(60, 120);
            Move(x, y);
            if (m_held.count(b)) Button(b, false);
            Button(b, true);
            Button(b, false);
            Wait(gap);
            Button(b, true);
            Button(b, false);
            Log("double click b" + std::to_string(b) + " " + std::to_string(gap) + " ms" + at + on);
            break;
        }
        case kDrag: {
            const int b = r.Chance(0.7) ? 1 : RandomButton(r);
            const bool alt = r.Chance(0.15);
            int ex, ey;
            PointFor(r, t, ex, ey);
            const KeyCode altK = XKeysymToKeycode(m_dpy, XK_Alt_L);
            Move(x, y);
            if (alt) Key(altK, true);
            if (!m_held.count(b)) Button(b, true);
            const int steps = r.Range(2, 8);
            for (int i = 1; i <= steps; ++i) {
                Move(x + (ex - x) * i / steps, y + (ey - y) * i / steps);
                Wait(r.Range(0, 6));
            }
            Button(b, false);
            if (alt) Key(altK, false);
            Log(std::string("drag b") + std::to_string(b) + (alt ? " with Alt" : "") + at + " to " +
                std::to_string(ex) + "," + std::to_string(ey) + on);
            break;
        }
        case kHold: {
            const int b = RandomButton(r);
            Move(x, y);
            if (!m_held.count(b)) Button(b, true);
            Log("press b" + std::to_string(b) + " and hold" + at + on);
            break;
        }
        case kRelease: {
            if (m_held.empty()) {
                Move(x, y);
                Log("move (nothing held)" + at);
                break;
            }
            auto it = m_held.begin();
            std::advance(it, r.Under(static_cast<int>(m_held.size())));
            const int b = *it;
            Move(x, y);
            Button(b, false);
            Log("release b" + std::to_string(b) + at + on);
            break;
        }
        case kWheel: {
            const int b = r.Chance(0.85) ? r.Range(4, 5) : r.Range(6, 7);
            const int notches = r.Range(1, 5);
            Move(x, y);
            for (int i = 0; i < notches; ++i) {
                XTestFakeButtonEvent(m_dpy, static_cast<unsigned>(b), True, CurrentTime);
                XTestFakeButtonEvent(m_dpy, static_cast<unsigned>(b), False, CurrentTime);
            }
            Log("wheel b" + std::to_string(b) + " x" + std::to_string(notches) + at + on);
            break;
        }
        case kKey: {
            static const KeySym kKeys[] = {
                XK_Tab,    XK_space, XK_Return, XK_KP_Enter, XK_Escape,   XK_BackSpace,
                XK_Delete, XK_Left,  XK_Right,  XK_Up,       XK_Down,     XK_Home,
                XK_End,    XK_F1,    XK_Menu,   XK_less,     XK_ampersand};
            const int which =
                Pick(r, {14, 14, 12, 2, 8, 5, 2, 3, 3, 3, 3, 2, 2, 1, 1, 1, 1, 20, 6});
            const bool shift = r.Chance(0.15), ctrl = r.Chance(0.05);
            KeySym sym;
            if (which < 17)
                sym = kKeys[which];
            else if (which == 17)
                sym = XK_a + static_cast<KeySym>(r.Under(26));
            else
                sym = XK_0 + static_cast<KeySym>(r.Under(10));
            Tap(sym, shift, false, ctrl);
            Log(std::string("key ") + (ctrl ? "Ctrl+" : "") + (shift ? "Shift+" : "") +
                XKeysymToString(sym));
            break;
        }
        case kWide: {
            const int n = r.Chance(0.3) ? r.Range(2, 12) : 1;
            std::string what;
            for (int i = 0; i < n; ++i) {
                const std::uint32_t cp =
                    kWideChars[r.Under(static_cast<int>(std::size(kWideChars)))];
                TypeChar(cp);
                char b[16];
                std::snprintf(b, sizeof b, " U+%04X", cp);
                what += b;
            }
            Log("type" + what);
            break;
        }
        case kAltTab:
            Tap(XK_Tab, r.Chance(0.3), true);
            Log("Alt+Tab");
            break;
        case kAltSpace:
            Tap(XK_space, false, true);
            Log("Alt+Space (the window menu)");
            break;
        case kAltEscape:
            Tap(XK_Escape, false, true);
            Log("Alt+Escape");
            break;
        case kActivate: {
            // Any of the program's windows, even one it hid: a pager may hold a stale one.
            if (m_wins.empty()) break;
            const Win& w =
                m_wins[static_cast<std::size_t>(r.Under(static_cast<int>(m_wins.size())))];
            SendMessage(m_root, w.id, a_active, r.Chance(0.5) ? 1 : 2, CurrentTime, 0, 0, true);
            Log("_NET_ACTIVE_WINDOW for \"" + w.title + "\"");
            break;
        }
        case kPause: {
            const int ms = r.Range(200, 1200);
            Log("pause " + std::to_string(ms) + " ms");
            Wait(ms);
            break;
        }
        case kClickThenKey: {
            // The press that hides a window and a key at once, with no wait between: the
            // key must not reach the window the click hid.
            static const KeySym kKeys[] = {XK_space, XK_Return, XK_Tab, XK_Escape, XK_a};
            const KeySym sym = kKeys[Pick(r, {40, 30, 10, 10, 10})];
            int cx = x, cy = y;
            if (t) {
                cx = t->x + r.Under(std::max(1, t->w));
                cy = t->y + r.Under(std::max(1, t->h));
            }
            Move(cx, cy);
            if (m_held.count(1)) Button(1, false);
            Button(1, true);
            Button(1, false);
            Tap(sym);
            Log("click b1 at " + std::to_string(cx) + "," + std::to_string(cy) + " and key " +
                XKeysymToString(sym) + " at once" + on);
            break;
        }
        default:
            break;
    }
}

void Storm::Step(long step) {
    m_step = step;
    Rng r = StreamRng(m_opt.seed, 1, static_cast<std::uint64_t>(step));
    if (r.Chance(m_closeChance)) {
        ++m_event;
        CloseSomehow(r);
        Wait(r.Range(0, 40));
        return;
    }
    static const std::vector<double> kWeights = {12, 30,  4,   5,   3, 3,    5, 18,
                                                 5,  1.5, 0.8, 0.3, 2, 0.25, 2};
    // Now and then several events in one go, with no wait between them.
    const int batch = r.Chance(0.12) ? r.Range(2, 4) : 1;
    for (int i = 0; i < batch; ++i) Act(r, Pick(r, kWeights));
    XFlush(m_dpy);
    double ms;
    switch (Pick(r, {60, 30, 9.5, 0.5})) {
        case 0:
            ms = r.Range(0, 2);
            break;
        case 1:
            ms = r.Range(2, 8);
            break;
        case 2:
            ms = r.Range(10, 40);
            break;
        default:
            ms = r.Range(200, 800);
            break;
    }
    Wait(ms);
}

void Storm::EndProgramAtTheEnd() {
    for (int b : std::set<int>(m_held)) Button(b, false);
    XFlush(m_dpy);
    const auto start = Clock::now();
    auto lastClose = Clock::now() - std::chrono::seconds(1);
    while (m_prog > 0) {
        if (Since(start) > 20)
            Fail("the program did not end within 20 s of the close requests at the end");
        if (Since(lastClose) > 0.5) {
            Tap(XK_Escape);
            for (const auto& w : m_wins)
                if (w.mapState == IsViewable || w.iconic)
                    SendMessage(w.id, w.id, a_protocols, static_cast<long>(a_delete), CurrentTime,
                                0, 0, false);
            XFlush(m_dpy);
            lastClose = Clock::now();
        }
        Wait(20);
        // Nothing on screen is fine now: the program is on its way out.
        m_lastViewable = Clock::now();
    }
}

int Storm::Run() {
    mkdir(m_opt.out.c_str(), 0755);
    m_begin = Clock::now();
    StartServer();
    StartWindowManager();
    if (!WmAnswers(10.0)) Die("openbox does not answer _NET_REQUEST_FRAME_EXTENTS");
    m_lastPong = Clock::now();
    long step = 0;
    try {
        while (m_event < m_opt.events) {
            try {
                if (m_prog <= 0) {
                    StartProgram();
                    while (m_prog > 0 && !m_seenWindow) Wait(10);
                    continue;
                }
                Step(step++);
            } catch (const RunFailed&) {
                for (int b : std::set<int>(m_held)) Button(b, false);
                ++step;
            }
        }
        if (m_prog > 0) EndProgramAtTheEnd();
    } catch (const RunFailed&) {
    }
    const double seconds = Since(m_begin);
    std::printf(
        "xstorm: %s: seed %llu, %ld events in %ld steps, %d program runs (%ld ended by a close, "
        "%ld by "
        "themselves), %.0f s\n",
        m_failures ? "finished" : "passed", static_cast<unsigned long long>(m_opt.seed), m_event,
        step, m_run, m_runsClosed, m_runsEndedThemselves, seconds);
    std::printf(
        "xstorm: %ld pings answered, the slowest in %.0f ms; %ld windows brought back from the "
        "window manager; openbox crashed %d times and stopped answering %d times (%d runs "
        "abandoned)\n",
        m_pongs, m_slowestPongMs, m_restores, m_wmRestarts, m_wmHangs, m_abandoned);
    std::printf("xstorm: windows seen on screen:");
    for (const auto& [title, set] : m_seen) std::printf(" \"%s\" %zu", title.c_str(), set.size());
    std::printf("\nxstorm: events:");
    for (const auto& [kind, n] : m_kinds) std::printf(" %s %ld", kind.c_str(), n);
    std::printf("\n");
    if (m_failures)
        std::printf("xstorm: FAILED: %d failures (seed %llu)\n", m_failures,
                    static_cast<unsigned long long>(m_opt.seed));
    XCloseDisplay(m_dpy);
    kill(m_wm, SIGKILL);
    waitpid(m_wm, nullptr, 0);
    kill(m_xvfb, SIGKILL);
    waitpid(m_xvfb, nullptr, 0);
    return m_failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Die("missing value after " + a);
            return argv[++i];
        };
        if (a == "--program")
            o.program = value();
        else if (a == "--seed")
            o.seed = std::stoull(value());
        else if (a == "--events")
            o.events = std::stol(value());
        else if (a == "--out")
            o.out = value();
        else if (a == "--openbox-rc")
            o.openboxRc = value();
        else if (a == "--keep-going")
            o.keepGoing = true;
        else
            Die("unknown argument " + a);
    }
    if (o.program.empty())
        Die("usage: xstorm --program PATH --openbox-rc FILE [--seed N] [--events N] [--out DIR] "
            "[--keep-going]");
    if (o.openboxRc.empty()) Die("--openbox-rc FILE is needed");
    signal(SIGPIPE, SIG_IGN);
    return Storm(std::move(o)).Run();
}
