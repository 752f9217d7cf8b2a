// press_latency: how long a real input event takes to show on the screen. It starts the
// game and a bare Qt widget on $DISPLAY, walks the game to a single match (launch notice,
// main menu, "Single Match", start) with real clicks, and then, over and over, sends one
// input event through XTEST at a moment when the window takes it (a pointer press on the
// pitch, or a key press) and times it until the window shows the ball in its new place.
// After each of the game's kicks the bare widget takes one press the same way, so both
// are measured in one run under the same load.
//
// How a frame is timed. A Damage object on the window reports the first drawing after it
// was last cleared. Just before the event is sent the damage is cleared and the window is
// read back. After the event, each damage report is taken at once (its arrival time is
// noted), the damage is cleared again and the window read back (xcb_get_image). The first
// read-back that shows the ball in a new place ends the measurement, and the figure is
// the arrival of the damage report just before it. That report was the first drawing
// after the previous read-back, which did not yet show the ball, so the frame with the
// ball was painted between the two; the read-back's reply is an upper bound, also kept.
// The ball is found as the game draws it: a five-pixel ring (the edges of a 5 x 5 square
// without its corners) in pure black.
//
// The game's kick is aimed at (60, 23), left of the goal: from anywhere the ball can
// stand at a turn's start the shot crosses the goal line left of the left post, so every
// kick is a miss that ends the turn and leaves the ball whole on the pitch at y 23..27,
// where it can be seen. The player's turn is recognised on the screen: no result banner,
// and one black-rimmed ball on the lower pitch (the computer plays with a red-rimmed one).
// A press that moves no ball within the timeout is not counted, and is reported.
//
// Kicks by key (--input key:KEY, KEY Space or Return) go where the game's orange aim
// cross is. Before each, untimed: the focus goes to the match window; when no cross
// shows (the first key of a match only shows it), one Down key shows it; then the arrows
// take it from wherever it shows (the goal's centre at a turn's start) to (60, 23), 50
// pixels a press with Control, 10 with Shift, 1 alone. Only once the cross is seen there
// and the window is quiet is the kick's key sent and timed, so that the frames the arrows
// caused are over; and as the arrows never move the ball, the first frame with the ball
// elsewhere is the kick's. The cross is orange, so it never looks like the black ring;
// whether the timed frame still showed it is reported.
//
// Exit codes: 0 measured; 2 a step did not happen in time; 3 a program ended early;
// 4 a program could not be started; 5 no X server, or no Damage or XTEST extension;
// 64 wrong usage.

#include "child.h"
#include "x_helpers.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>
#include <sys/types.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tools::ExitCode;

// Thrown to leave the run from deep inside it; main() ends both programs on the way out.
struct Failure {
    ExitCode code;
    std::string message;
};

[[noreturn]] void Fail(ExitCode code, std::string message) {
    throw Failure{code, std::move(message)};
}

volatile std::sig_atomic_t g_stopRequested = 0;
void OnStop(int) {
    g_stopRequested = 1;
}

using tools::NowNs;

constexpr std::int64_t kMs = 1000000;

void SleepMs(std::int64_t ms) {
    const std::int64_t until = NowNs() + ms * kMs;
    for (std::int64_t left = ms * kMs; left > 0; left = until - NowNs()) {
        timespec ts{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        nanosleep(&ts, nullptr);
        if (g_stopRequested) Fail(ExitCode::EndedEarly, "stopped by a signal");
    }
}

// The input event that is timed.
struct Input {
    enum class Kind { Pointer, Key } kind = Kind::Pointer;
    std::uint32_t keysym = 0;
};

struct Options {
    std::int32_t presses = 200;
    Input input;
    std::int32_t frameTimeoutMs = 1000;
    std::int32_t runTimeoutS = 3600;
    std::string game;
    std::string bare;
    std::optional<std::string> samples;
    std::optional<std::string> dumpDir;
    std::int32_t dumpCount = 3;
    bool bareOnly = false;
    bool verbose = false;
};

void Usage() {
    std::fprintf(
        stderr,
        "usage: press_latency (--game PATH | --bare-only) --bare PATH [--presses N]\n"
        "                     [--input pointer|key:KEY] [--frame-timeout MS]\n"
        "                     [--run-timeout S] [--samples FILE] [--dump DIR [--dump-count N]]\n"
        "                     [--verbose]\n"
        "  Starts the game and the bare widget on $DISPLAY and times N of the game's kicks\n"
        "  and N presses on the bare widget, from the input event sent through XTEST to the\n"
        "  first painted frame that shows the ball in its new place. Prints key=value lines.\n"
        "  --presses N        kicks timed, and bare presses timed (200)\n"
        "  --bare-only        time the bare widget alone; the game is not started\n"
        "  --input            pointer: a left-button press (the default); key:KEY: a key\n"
        "                     press, KEY a key name (Return, space, a letter or a digit)\n"
        "                     or a keysym in hex (0xff0d), with the focus on the window;\n"
        "                     the game's kick by Space or Return goes where its aim\n"
        "                     cross is, taken to (60, 23) by untimed arrow keys first\n"
        "  --frame-timeout MS an event that moved no ball by then is not counted (1000)\n"
        "  --run-timeout S    give up after S seconds in all (3600)\n"
        "  --samples FILE     write every timed event: who, ms, upper bound ms, reports\n"
        "  --dump DIR         write the window before and at the timed frame as PPM files,\n"
        "                     for the first N events of each (3)\n"
        "Exit codes: 0 measured, 2 a step timed out, 3 a program ended early, 4 not\n"
        "started, 5 no X server or extension, 64 usage.\n");
}

std::optional<std::int32_t> ParseCount(const char* text, std::int32_t most) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 1 || value > most) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::uint32_t> ParseKeysym(std::string_view name) {
    if (name == "Return") return 0xff0d;
    if (name == "space") return 0x20;
    if (name == "Escape") return 0xff1b;
    if (name == "Left") return 0xff51;
    if (name == "Up") return 0xff52;
    if (name == "Right") return 0xff53;
    if (name == "Down") return 0xff54;
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c);
        if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A' + 'a');
        if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c);
    }
    if (name.size() > 2 && name.substr(0, 2) == "0x") {
        const std::string text(name.substr(2));
        char* end = nullptr;
        const unsigned long value = std::strtoul(text.c_str(), &end, 16);
        if (*end == '\0' && value > 0 && value <= 0x1fffffff)
            return static_cast<std::uint32_t>(value);
    }
    return std::nullopt;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (std::int32_t i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (arg == "--bare-only") {
            options.bareOnly = true;
            continue;
        }
        if (!hasValue) return std::nullopt;
        const char* value = argv[++i];
        if (arg == "--game") {
            options.game = value;
        } else if (arg == "--bare") {
            options.bare = value;
        } else if (arg == "--presses") {
            const auto n = ParseCount(value, 100000);
            if (!n) return std::nullopt;
            options.presses = *n;
        } else if (arg == "--input") {
            const std::string_view text = value;
            if (text == "pointer") {
                options.input.kind = Input::Kind::Pointer;
            } else if (text.substr(0, 4) == "key:") {
                const auto keysym = ParseKeysym(text.substr(4));
                if (!keysym) return std::nullopt;
                options.input.kind = Input::Kind::Key;
                options.input.keysym = *keysym;
            } else {
                return std::nullopt;
            }
        } else if (arg == "--frame-timeout") {
            const auto n = ParseCount(value, 60000);
            if (!n) return std::nullopt;
            options.frameTimeoutMs = *n;
        } else if (arg == "--run-timeout") {
            const auto n = ParseCount(value, 86400);
            if (!n) return std::nullopt;
            options.runTimeoutS = *n;
        } else if (arg == "--samples") {
            options.samples = value;
        } else if (arg == "--dump") {
            options.dumpDir = value;
        } else if (arg == "--dump-count") {
            const auto n = ParseCount(value, 100000);
            if (!n) return std::nullopt;
            options.dumpCount = *n;
        } else {
            return std::nullopt;
        }
    }
    if ((options.game.empty() && !options.bareOnly) || options.bare.empty()) return std::nullopt;
    return options;
}

// One program under test, in a process group of its own so that ending it ends whatever
// it started too.
class Child {
public:
    Child(std::string name, const std::string& path) : m_name(std::move(name)) {
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        switch (m_child.Start(argv, tools::GroupChild::Lookup::Path)) {
            case tools::GroupChild::Started::Yes:
                return;
            case tools::GroupChild::Started::NoPipe:
                Fail(ExitCode::NotStarted, "pipe2 failed");
            case tools::GroupChild::Started::NoFork:
                Fail(ExitCode::NotStarted, "fork failed");
            case tools::GroupChild::Started::NoExec:
                Fail(ExitCode::NotStarted,
                     "cannot start " + path + ": " + std::strerror(m_child.ExecError()));
        }
    }
    ~Child() { m_child.Terminate(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Fails the run when the program has ended.
    void CheckAlive() {
        if (m_child.Reap(tools::GroupChild::Wait::Poll))
            Fail(ExitCode::EndedEarly, m_name + " ended during the run");
    }

private:
    std::string m_name;
    tools::GroupChild m_child;
};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A window's contents as 0xRRGGBB.
struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(std::int32_t x, std::int32_t y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0xff0000;
constexpr std::uint32_t kBannerGrey = 0xe0e0e0;
constexpr std::uint32_t kAimOrange = 0xff8000;
// The aim cross: four orange arms from 2 to 4 pixels out of its centre, which stays open.
constexpr std::int32_t kCrossInner = 2;
constexpr std::int32_t kCrossOuter = 4;
constexpr std::int32_t kBallSize = 5;
// The centre the game kicks from, and the shot line starts at, from the ball's corner.
constexpr std::int32_t kBallCentre = 3;

// Top-left corners of every ring drawn in `colour`: the twelve edge pixels of a 5 x 5
// square without its corners are exactly that colour and its 3 x 3 middle is not all of
// it (a solid patch is no ball). A turn's ball may stand with its bottom row below the
// window's last one; such a ring counts by the nine pixels that show.
std::vector<Point> FindRings(const Image& image, std::uint32_t colour) {
    std::vector<Point> found;
    for (std::int32_t y = 0; y + kBallSize <= image.height + 1; ++y) {
        const std::int32_t rows = std::min(kBallSize, image.height - y);
        for (std::int32_t x = 0; x + kBallSize <= image.width; ++x) {
            bool ring = true;
            std::int32_t middle = 0;
            for (std::int32_t j = 0; j < rows && ring; ++j) {
                for (std::int32_t i = 0; i < kBallSize; ++i) {
                    const bool edgeRow = j == 0 || j == kBallSize - 1;
                    const bool edgeColumn = i == 0 || i == kBallSize - 1;
                    const bool same = image.At(x + i, y + j) == colour;
                    if (edgeRow != edgeColumn && !same) {
                        ring = false;
                        break;
                    }
                    if (!edgeRow && !edgeColumn && same) ++middle;
                }
            }
            if (ring && middle < 9) found.push_back(Point{x, y});
        }
    }
    return found;
}

std::optional<Point> OnlyRing(const Image& image, std::uint32_t colour) {
    const std::vector<Point> rings = FindRings(image, colour);
    if (rings.size() != 1) return std::nullopt;
    return rings.front();
}

bool CrossAt(const Image& image, Point centre) {
    if (centre.x < kCrossOuter || centre.y < kCrossOuter || centre.x + kCrossOuter >= image.width ||
        centre.y + kCrossOuter >= image.height)
        return false;
    for (std::int32_t d = kCrossInner; d <= kCrossOuter; ++d) {
        if (image.At(centre.x - d, centre.y) != kAimOrange ||
            image.At(centre.x + d, centre.y) != kAimOrange ||
            image.At(centre.x, centre.y - d) != kAimOrange ||
            image.At(centre.x, centre.y + d) != kAimOrange)
            return false;
    }
    return true;
}

// The centre of the one whole aim cross in sight.
std::optional<Point> FindCross(const Image& image) {
    std::optional<Point> found;
    for (std::int32_t y = 0; y < image.height; ++y) {
        for (std::int32_t x = 0; x < image.width; ++x) {
            if (!CrossAt(image, Point{x, y})) continue;
            if (found) return std::nullopt;
            found = Point{x, y};
        }
    }
    return found;
}

bool AnyOrange(const Image& image) {
    return std::find(image.pixels.begin(), image.pixels.end(), kAimOrange) != image.pixels.end();
}

void WritePpm(const std::string& path, const Image& image) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
    for (const std::uint32_t p : image.pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                      static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, file);
    }
    std::fclose(file);
}

// The X connection: finding windows, reading them back, watching their damage and
// sending input through XTEST.
class Display {
public:
    Display() {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c)) {
            const char* name = std::getenv("DISPLAY");
            Fail(ExitCode::NoServer, std::string("cannot connect to the X server (DISPLAY=") +
                                         (name ? name : "") + ")");
        }
        const std::optional<std::uint8_t> damageEvent = tools::SetUpDamage(m_c);
        if (!damageEvent) Fail(ExitCode::NoServer, "the X server has no Damage");
        m_damageEvent = *damageEvent;
        const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(m_c, &xcb_test_id);
        if (!xtest || !xtest->present) Fail(ExitCode::NoServer, "the X server has no XTEST");

        const xcb_setup_t* setup = xcb_get_setup(m_c);
        m_root = xcb_setup_roots_iterator(setup).data->root;
        // Read-backs are taken as 32 bits a pixel with red, green and blue in the low 24.
        bool thirtyTwo = false;
        for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
            if (it.data->depth == 24 && it.data->bits_per_pixel == 32) thirtyTwo = true;
        }
        if (!thirtyTwo || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
            Fail(ExitCode::NoServer,
                 "the X server does not keep 24-bit pixels in 32 bits, LSB first");
        m_atomNetName = tools::InternAtom(m_c, "_NET_WM_NAME");
        m_atomUtf8 = tools::InternAtom(m_c, "UTF8_STRING");
        m_minKeycode = setup->min_keycode;
        m_maxKeycode = setup->max_keycode;
    }
    ~Display() { xcb_disconnect(m_c); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    void CheckConnection() const {
        if (xcb_connection_has_error(m_c)) Fail(ExitCode::NoServer, "lost the X server");
    }

    // The viewable top-level windows titled exactly `title`.
    std::vector<xcb_window_t> Windows(const std::string& title) {
        std::vector<xcb_window_t> found;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
        if (!tree) return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        for (int i = 0; i < count; ++i) {
            if (!tools::Viewable(m_c, children[i])) continue;
            if (tools::WindowTitle(m_c, children[i], m_atomNetName, m_atomUtf8) == title)
                found.push_back(children[i]);
        }
        free(tree);
        return found;
    }

    struct Geometry {
        Point origin;  // the client area's top-left corner, in root coordinates
        std::int32_t width = 0;
        std::int32_t height = 0;
    };

    std::optional<Geometry> GeometryOf(xcb_window_t window) {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        if (!geometry) return std::nullopt;
        Geometry result;
        result.width = geometry->width;
        result.height = geometry->height;
        free(geometry);
        xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
            m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr);
        if (!place) return std::nullopt;
        result.origin = Point{place->dst_x, place->dst_y};
        free(place);
        return result;
    }

    std::optional<Image> Read(xcb_window_t window, std::int32_t width, std::int32_t height) {
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(m_c,
                                xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                              static_cast<std::uint16_t>(width),
                                              static_cast<std::uint16_t>(height), ~0u),
                                nullptr);
        if (!reply) return std::nullopt;
        Image image;
        image.width = width;
        image.height = height;
        const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        if (static_cast<std::size_t>(xcb_get_image_data_length(reply)) < count * 4) {
            free(reply);
            return std::nullopt;
        }
        image.pixels.resize(count);
        std::memcpy(image.pixels.data(), xcb_get_image_data(reply), count * 4);
        for (std::uint32_t& p : image.pixels) p &= 0xffffff;
        free(reply);
        return image;
    }

    xcb_damage_damage_t WatchDamage(xcb_window_t window) {
        const xcb_damage_damage_t damage = xcb_generate_id(m_c);
        xcb_damage_create(m_c, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        return damage;
    }
    void StopDamage(xcb_damage_damage_t damage) { xcb_damage_destroy(m_c, damage); }

    // Clears the damage, so that the next drawing is reported; returns the request's
    // sequence number, which reports sent after it carry.
    std::uint32_t Clear(xcb_damage_damage_t damage) {
        return xcb_damage_subtract(m_c, damage, XCB_NONE, XCB_NONE).sequence;
    }

    // Handles the events already received: true when one of them reports damage on
    // `damage` sent after the request numbered `since`.
    bool DamageSince(xcb_damage_damage_t damage, std::uint32_t since) {
        bool seen = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            if (IsDamageSince(event, damage, since)) seen = true;
            free(event);
        }
        return seen;
    }

    // Waits until a report of damage on `damage` sent after the request numbered `since`
    // arrives, or until `deadlineNs`. Returns its arrival time.
    std::optional<std::int64_t> WaitDamage(xcb_damage_damage_t damage, std::uint32_t since,
                                           std::int64_t deadlineNs) {
        xcb_flush(m_c);
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
                const bool match = IsDamageSince(event, damage, since);
                free(event);
                if (match) return NowNs();
            }
            CheckConnection();
            const std::int64_t left = deadlineNs - NowNs();
            if (left <= 0) return std::nullopt;
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            poll(&fd, 1, static_cast<int>((left + kMs - 1) / kMs));
            if (g_stopRequested) Fail(ExitCode::EndedEarly, "stopped by a signal");
        }
    }

    void MovePointer(Point root) {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                            static_cast<std::int16_t>(root.x), static_cast<std::int16_t>(root.y),
                            0);
        xcb_flush(m_c);
    }
    // Sends a button or key event and flushes it to the server at once.
    void Button(bool press) {
        xcb_test_fake_input(m_c, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }
    void Key(std::uint8_t keycode, bool press) {
        xcb_test_fake_input(m_c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }
    void Focus(xcb_window_t window) {
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        Sync();
    }
    void Sync() { tools::Sync(m_c); }

    std::uint8_t Keycode(std::uint32_t keysym) {
        const auto count = static_cast<std::uint8_t>(m_maxKeycode - m_minKeycode + 1);
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            m_c, xcb_get_keyboard_mapping(m_c, m_minKeycode, count), nullptr);
        if (!map) Fail(ExitCode::NoServer, "no keyboard mapping");
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        const int per = map->keysyms_per_keycode;
        std::optional<std::uint8_t> code;
        for (int k = 0; k < count && !code; ++k) {
            for (int s = 0; s < per; ++s) {
                if (syms[k * per + s] == keysym) {
                    code = static_cast<std::uint8_t>(m_minKeycode + k);
                    break;
                }
            }
        }
        free(map);
        if (!code) Fail(ExitCode::NoServer, "no key sends the keysym asked for");
        return *code;
    }

private:
    bool IsDamageSince(const xcb_generic_event_t* event, xcb_damage_damage_t damage,
                       std::uint32_t since) const {
        if ((event->response_type & 0x7f) != m_damageEvent) return false;
        const auto* e = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
        // Events carry the low 16 bits of the last request handled when they were sent.
        const auto after =
            static_cast<std::uint16_t>(e->sequence - static_cast<std::uint16_t>(since));
        return e->damage == damage && after < 0x8000;
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    std::uint8_t m_damageEvent = 0;
    xcb_atom_t m_atomNetName = XCB_ATOM_NONE;
    xcb_atom_t m_atomUtf8 = XCB_ATOM_NONE;
    xcb_keycode_t m_minKeycode = 0;
    xcb_keycode_t m_maxKeycode = 0;
};

// One timed event.
struct Sample {
    double ms = 0;               // to the arrival of the damage report of the frame
    double boundMs = 0;          // to the reply of the read-back that showed it
    std::int32_t reports = 0;    // damage reports read back until then, the frame's included
    bool lineAndBanner = false;  // the game's frame also showed the shot line and banner
    bool crossShown = false;     // the timed frame still showed some of the aim cross
};

// What is measured of one program: its window, its damage, its samples.
struct Target {
    std::string name;
    Child* child = nullptr;
    xcb_window_t window = 0;
    Display::Geometry geometry;
    xcb_damage_damage_t damage = 0;
    std::vector<Sample> samples;
    std::int32_t discarded = 0;
    std::int32_t dumped = 0;
};

class Run {
public:
    // `game` is null when the bare widget is timed alone.
    Run(const Options& options, Display& display, Child* game, Child& bare)
        : m_options(options), m_display(display) {
        m_game.name = "game";
        m_game.child = game;
        m_bare.name = "bare";
        m_bare.child = &bare;
        m_deadlineNs = NowNs() + static_cast<std::int64_t>(options.runTimeoutS) * 1000 * kMs;
        if (options.input.kind == Input::Kind::Key) {
            m_keycode = m_display.Keycode(options.input.keysym);
            m_leftKey = m_display.Keycode(0xff51);
            m_upKey = m_display.Keycode(0xff52);
            m_rightKey = m_display.Keycode(0xff53);
            m_downKey = m_display.Keycode(0xff54);
            m_shiftKey = m_display.Keycode(0xffe1);
            m_controlKey = m_display.Keycode(0xffe3);
        }
        m_returnKey = m_display.Keycode(0xff0d);
    }

    void Go() {
        Attach(m_bare, "bare_press", 240, 252);
        if (!m_game.child) {
            while (static_cast<std::int32_t>(m_bare.samples.size()) < m_options.presses) {
                CheckTime();
                BarePress();
            }
            return;
        }
        OpenMatch();
        while (static_cast<std::int32_t>(m_game.samples.size()) < m_options.presses) {
            Kick();
            // A game that takes no kicks (an input it has no use for) would keep the run
            // going until its timeout.
            if (m_game.samples.empty() && m_game.discarded >= 10)
                Fail(ExitCode::TimedOut, "the game took none of the first ten kicks");
            // The game now shows its banner for 1.5 s and does nothing else: the bare
            // widget's press comes in that quiet time.
            SleepMs(200);
            BarePress();
        }
    }

    const Target& GameTarget() const { return m_game; }
    const Target& BareTarget() const { return m_bare; }

private:
    void Log(const char* format, const std::string& text) const {
        if (m_options.verbose) std::fprintf(stderr, format, text.c_str());
    }

    void CheckTime() {
        if (NowNs() > m_deadlineNs)
            Fail(ExitCode::TimedOut, "the run took longer than its timeout");
        if (m_game.child) m_game.child->CheckAlive();
        m_bare.child->CheckAlive();
        m_display.CheckConnection();
    }

    // Waits for a window titled `title` of the given client size (any size when 0),
    // other than `other`, for up to `ms`.
    std::optional<xcb_window_t> WaitWindow(const std::string& title, std::int32_t width,
                                           std::int32_t height, std::int32_t ms,
                                           xcb_window_t other = 0) {
        const std::int64_t until = NowNs() + ms * kMs;
        do {
            CheckTime();
            for (const xcb_window_t w : m_display.Windows(title)) {
                if (w == other) continue;
                const auto geometry = m_display.GeometryOf(w);
                if (!geometry) continue;
                if (width == 0 || (geometry->width == width && geometry->height == height))
                    return w;
            }
            SleepMs(20);
        } while (NowNs() < until);
        return std::nullopt;
    }

    xcb_window_t NeedWindow(const std::string& title, std::int32_t width, std::int32_t height) {
        const auto w = WaitWindow(title, width, height, 15000);
        if (!w) Fail(ExitCode::TimedOut, "no window \"" + title + "\" appeared");
        Log("press_latency: window \"%s\" is up\n", title);
        return *w;
    }

    void Attach(Target& target, const std::string& title, std::int32_t width, std::int32_t height) {
        if (target.damage) m_display.StopDamage(target.damage);
        target.window = NeedWindow(title, width, height);
        const auto geometry = m_display.GeometryOf(target.window);
        if (!geometry) Fail(ExitCode::TimedOut, "the window \"" + title + "\" went away");
        target.geometry = *geometry;
        target.damage = m_display.WatchDamage(target.window);
        m_display.Sync();
    }

    // A real click: the pointer goes there, then a press and a release.
    void Click(xcb_window_t window, Point at) {
        const auto geometry = m_display.GeometryOf(window);
        if (!geometry) Fail(ExitCode::TimedOut, "a window to click went away");
        m_display.MovePointer(Point{geometry->origin.x + at.x, geometry->origin.y + at.y});
        SleepMs(50);
        m_display.Button(true);
        SleepMs(20);
        m_display.Button(false);
    }

    // From the launch notice to the match window, as a player: the launch button at
    // (244, 184) of the notice, "Single Match" at (116, 148) of the menu, "start" at
    // (40, 120) of the setup window.
    void OpenMatch() {
        const xcb_window_t notice = NeedWindow("Pocket PC portable", 0, 0);
        SleepMs(300);
        Click(notice, Point{244, 184});
        StartFromMenu();
    }

    void StartFromMenu() {
        const xcb_window_t menu = NeedWindow("Kickmoor - Main", 0, 0);
        SleepMs(300);
        Click(menu, Point{116, 148});
        const xcb_window_t setup = NeedWindow("Kickmoor - match", 0, 0);
        SleepMs(300);
        Click(setup, Point{40, 120});
        Attach(m_game, "Kickmoor", 240, 252);
        ++m_matches;
    }

    // The match is over: OK on the result message (Return, or a click when the box
    // takes no keys) and a new single match from the main menu.
    void NextMatch(xcb_window_t box) {
        SleepMs(200);
        m_display.Focus(box);
        m_display.Key(m_returnKey, true);
        SleepMs(20);
        m_display.Key(m_returnKey, false);
        if (!WaitWindow("Kickmoor - Main", 0, 0, 3000)) {
            const auto geometry = m_display.GeometryOf(box);
            if (geometry) Click(box, Point{geometry->width - 50, geometry->height - 22});
        }
        StartFromMenu();
    }

    static bool BannerShown(const Image& image) {
        // The corners of the banner, which its centred text never reaches.
        return image.At(9, 105) == kBannerGrey && image.At(231, 105) == kBannerGrey &&
               image.At(9, 127) == kBannerGrey && image.At(231, 127) == kBannerGrey;
    }

    // The player's turn on the screen: no banner, no red-rimmed ball, and one
    // black-rimmed ball where a turn starts.
    static std::optional<Point> PlayersBall(const Image& image) {
        if (BannerShown(image) || !FindRings(image, kRed).empty()) return std::nullopt;
        const auto ball = OnlyRing(image, kBlack);
        if (!ball || ball->y < 190) return std::nullopt;
        return ball;
    }

    std::optional<xcb_window_t> MessageBox() {
        for (const xcb_window_t w : m_display.Windows("Kickmoor")) {
            if (w != m_game.window) return w;
        }
        return std::nullopt;
    }

    // Waits for the player's turn, passing on to new matches as they end.
    void WaitPlayersTurn() {
        const std::int64_t until = NowNs() + 20000 * kMs;
        while (NowNs() < until) {
            CheckTime();
            if (const auto box = MessageBox()) {
                Log("press_latency: %s\n", "the match is over; a new one");
                NextMatch(*box);
                continue;
            }
            const auto image =
                m_display.Read(m_game.window, m_game.geometry.width, m_game.geometry.height);
            if (image && PlayersBall(*image)) return;
            if (image) m_lastSeen = *image;
            SleepMs(20);
        }
        if (m_options.dumpDir) WritePpm(*m_options.dumpDir + "/game-no-turn.ppm", m_lastSeen);
        Fail(ExitCode::TimedOut, "the player's turn did not come within 20 s");
    }

    void Kick() {
        WaitPlayersTurn();
        // Where the kick is aimed: left of the goal, so that it is a miss (see above).
        const Point aim{60, 23};
        if (m_options.input.kind == Input::Kind::Key) {
            if (!AimByKeys(aim)) return;
            TimeOne(m_game, aim, [aim](const Image& image) {
                return CrossAt(image, aim) ? PlayersBall(image) : std::nullopt;
            });
            return;
        }
        TimeOne(m_game, aim, [](const Image& image) { return PlayersBall(image); });
    }

    // A key tap, with Shift or Control held around it when asked.
    void Tap(std::uint8_t keycode, std::uint8_t modifier = 0) {
        if (modifier) m_display.Key(modifier, true);
        SleepMs(5);
        m_display.Key(keycode, true);
        SleepMs(5);
        m_display.Key(keycode, false);
        SleepMs(5);
        if (modifier) m_display.Key(modifier, false);
        SleepMs(5);
    }

    // Arrow taps along one axis, the fewest for `distance`: 50 with Control, 10 with
    // Shift, 1 alone.
    void Steps(std::int32_t distance, std::uint8_t less, std::uint8_t more) {
        const std::uint8_t arrow = distance < 0 ? less : more;
        std::int32_t left = std::abs(distance);
        for (; left >= 50; left -= 50) Tap(arrow, m_controlKey);
        for (; left >= 10; left -= 10) Tap(arrow, m_shiftKey);
        for (; left >= 1; left -= 1) Tap(arrow);
    }

    // Waits up to `ms` for the game's window to show one whole aim cross.
    std::optional<Point> WaitCross(std::int32_t ms, std::optional<Point> at = std::nullopt) {
        const std::int64_t until = NowNs() + ms * kMs;
        do {
            CheckTime();
            const auto image =
                m_display.Read(m_game.window, m_game.geometry.width, m_game.geometry.height);
            if (image) {
                m_lastSeen = *image;
                const auto cross = FindCross(*image);
                if (cross && (!at || *cross == *at)) return cross;
            }
            SleepMs(20);
        } while (NowNs() < until);
        return std::nullopt;
    }

    // Takes the aim cross to `aim` by arrow keys, none of them timed. False when the
    // turn was gone before the cross showed (counted as not taken).
    bool AimByKeys(Point aim) {
        m_display.Focus(m_game.window);
        auto cross = WaitCross(300);
        if (!cross) {
            // The match's first key only shows the cross.
            Tap(m_downKey);
            cross = WaitCross(2000);
        }
        if (!cross) {
            if (m_options.dumpDir) WritePpm(*m_options.dumpDir + "/game-no-cross.ppm", m_lastSeen);
            if (m_lastSeen.width > 0 && !PlayersBall(m_lastSeen)) {
                ++m_game.discarded;
                Log("press_latency: %s\n", "the turn ended before the aim cross showed");
                return false;
            }
            Fail(ExitCode::TimedOut, "no aim cross showed on a key");
        }
        Steps(aim.x - cross->x, m_leftKey, m_rightKey);
        Steps(aim.y - cross->y, m_upKey, m_downKey);
        if (!WaitCross(2000, aim)) {
            if (m_options.dumpDir) WritePpm(*m_options.dumpDir + "/game-no-aim.ppm", m_lastSeen);
            Fail(ExitCode::TimedOut, "the arrows did not take the aim cross to (60, 23)");
        }
        return true;
    }

    void BarePress() {
        // The press puts the ring's centre on the pressed point; two points in turn.
        const Point aim = m_bareFlip ? Point{180, 190} : Point{60, 60};
        m_bareFlip = !m_bareFlip;
        for (std::int32_t tries = 0; tries < 5; ++tries) {
            const std::size_t before = m_bare.samples.size();
            TimeOne(m_bare, aim, [](const Image& image) { return OnlyRing(image, kBlack); });
            if (m_bare.samples.size() > before) return;
        }
        Fail(ExitCode::TimedOut, "the bare widget took no press in five tries");
    }

    void Dump(Target& target, const char* what, const Image& image) {
        if (!m_options.dumpDir || target.dumped >= m_options.dumpCount) return;
        char name[64];
        std::snprintf(name, sizeof name, "/%s-%02d-%s.ppm", target.name.c_str(), target.dumped + 1,
                      what);
        WritePpm(*m_options.dumpDir + name, image);
    }

    // Sends the input event to `target` at the client point `aim` (for the pointer)
    // once the window is quiet and `ready` finds its ball, and times the frame that
    // shows the ball elsewhere. Keeps a sample, or counts the event as not taken.
    template <typename Ready>
    void TimeOne(Target& target, Point aim, Ready ready) {
        const bool key = m_options.input.kind == Input::Kind::Key;
        if (key) {
            m_display.Focus(target.window);
        } else {
            m_display.MovePointer(
                Point{target.geometry.origin.x + aim.x, target.geometry.origin.y + aim.y});
        }
        // Whatever the pointer's arrival or the focus caused is painted by now.
        std::optional<Point> oldBall;
        std::optional<Image> before;
        for (std::int32_t tries = 0;; ++tries) {
            SleepMs(100);
            CheckTime();
            if (tries == 20) Fail(ExitCode::TimedOut, target.name + " never became quiet");
            const std::uint32_t cleared = m_display.Clear(target.damage);
            before = m_display.Read(target.window, target.geometry.width, target.geometry.height);
            if (!before || m_display.DamageSince(target.damage, cleared)) continue;
            oldBall = ready(*before);
            if (oldBall) break;
        }

        const std::int64_t frameDeadline =
            NowNs() + static_cast<std::int64_t>(m_options.frameTimeoutMs) * kMs;
        std::uint32_t since = m_display.Clear(target.damage);
        const std::int64_t startNs = NowNs();
        if (key) {
            m_display.Key(m_keycode, true);
        } else {
            m_display.Button(true);
        }
        std::optional<Sample> sample;
        std::optional<Image> frame;
        for (std::int32_t reports = 1; !sample; ++reports) {
            const auto arrived = m_display.WaitDamage(target.damage, since, frameDeadline);
            if (!arrived) break;
            since = m_display.Clear(target.damage);
            frame = m_display.Read(target.window, target.geometry.width, target.geometry.height);
            const std::int64_t readNs = NowNs();
            if (!frame) continue;
            const auto ball = OnlyRing(*frame, kBlack);
            if (!ball || *ball == *oldBall) continue;
            Sample s;
            s.ms = static_cast<double>(*arrived - startNs) / 1e6;
            s.boundMs = static_cast<double>(readNs - startNs) / 1e6;
            s.reports = reports;
            // The shot line starts at the old ball's centre.
            s.lineAndBanner =
                frame->At(oldBall->x + kBallCentre, oldBall->y + kBallCentre) == kBlack &&
                BannerShown(*frame);
            s.crossShown = AnyOrange(*frame);
            sample = s;
        }
        if (key) {
            m_display.Key(m_keycode, false);
        } else {
            m_display.Button(false);
        }
        if (!sample) {
            ++target.discarded;
            Log("press_latency: a press on the %s moved no ball\n", target.name);
            return;
        }
        Dump(target, "before", *before);
        Dump(target, "frame", *frame);
        ++target.dumped;
        target.samples.push_back(*sample);
        if (m_options.verbose) {
            std::fprintf(stderr,
                         "press_latency: %s %zu: %.3f ms (read back by %.3f ms, report %d)\n",
                         target.name.c_str(), target.samples.size(), sample->ms, sample->boundMs,
                         sample->reports);
        }
    }

    const Options& m_options;
    Display& m_display;
    Target m_game;
    Target m_bare;
    std::int64_t m_deadlineNs = 0;
    std::uint8_t m_keycode = 0;
    std::uint8_t m_returnKey = 0;
    std::uint8_t m_leftKey = 0;
    std::uint8_t m_upKey = 0;
    std::uint8_t m_rightKey = 0;
    std::uint8_t m_downKey = 0;
    std::uint8_t m_shiftKey = 0;
    std::uint8_t m_controlKey = 0;
    bool m_bareFlip = false;
    Image m_lastSeen;
    std::int32_t m_matches = 0;

public:
    std::int32_t Matches() const { return m_matches; }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The nearest-rank percentile: the smallest value with at least p of the values at or
// below it.
double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::max<std::size_t>(rank, 1) - 1];
}

std::vector<double> Times(const Target& target) {
    std::vector<double> ms;
    for (const Sample& s : target.samples) ms.push_back(s.ms);
    return ms;
}

void Report(const Target& target) {
    std::vector<double> ms;
    double boundGap = 0;
    std::int32_t firstReport = 0;
    std::int32_t lineAndBanner = 0;
    std::int32_t crossShown = 0;
    for (const Sample& s : target.samples) {
        ms.push_back(s.ms);
        boundGap = std::max(boundGap, s.boundMs - s.ms);
        if (s.reports == 1) ++firstReport;
        if (s.lineAndBanner) ++lineAndBanner;
        if (s.crossShown) ++crossShown;
    }
    const char* n = target.name.c_str();
    std::printf("%s_timed=%zu\n%s_not_taken=%d\n", n, ms.size(), n, target.discarded);
    std::printf("%s_median_ms=%.3f\n%s_p99_ms=%.3f\n", n, Median(ms), n, Percentile(ms, 0.99));
    std::printf("%s_min_ms=%.3f\n%s_max_ms=%.3f\n", n, *std::min_element(ms.begin(), ms.end()), n,
                *std::max_element(ms.begin(), ms.end()));
    // How often the first damage after the event was already the frame with the ball,
    // and the largest gap between a frame's report and its read-back.
    std::printf("%s_first_report=%d\n%s_readback_gap_max_ms=%.3f\n", n, firstReport, n, boundGap);
    if (target.name == "game") {
        std::printf("%s_line_and_banner=%d\n", n, lineAndBanner);
        // Timed frames in which some of the orange aim cross still showed.
        std::printf("%s_cross_in_frame=%d\n", n, crossShown);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        Usage();
        return static_cast<int>(ExitCode::Usage);
    }
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnStop;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    try {
        Display display;
        Child bare("the bare widget", options->bare);
        std::unique_ptr<Child> game;
        if (!options->bareOnly) game = std::make_unique<Child>("the game", options->game);
        Run run(*options, display, game.get(), bare);
        const std::int64_t startNs = NowNs();
        run.Go();
        if (game) Report(run.GameTarget());
        Report(run.BareTarget());
        if (game) {
            const double ratio = Median(Times(run.GameTarget())) / Median(Times(run.BareTarget()));
            std::printf("median_ratio=%.3f\nmatches=%d\n", ratio, run.Matches());
        }
        std::printf("run_s=%.0f\n", static_cast<double>(NowNs() - startNs) / 1e9);
        if (options->samples) {
            std::FILE* file = std::fopen(options->samples->c_str(), "w");
            if (!file) Fail(ExitCode::Usage, "cannot write " + *options->samples);
            std::fprintf(file, "who ms bound_ms reports\n");
            for (const Target* t : {&run.GameTarget(), &run.BareTarget()}) {
                for (const Sample& s : t->samples)
                    std::fprintf(file, "%s %.3f %.3f %d\n", t->name.c_str(), s.ms, s.boundMs,
                                 s.reports);
            }
            std::fclose(file);
        }
        std::fflush(stdout);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "press_latency: %s\n", failure.message.c_str());
        return static_cast<int>(failure.code);
    }
    return static_cast<int>(ExitCode::Measured);
}
