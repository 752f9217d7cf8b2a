// How a frame is timed. A Damage object on the window reports the first drawing after it
// was last cleared. Just before the event is sent the damage is cleared and the window is
// read back. After the event, each damage report is taken at once (its arrival time is
// noted), the damage is cleared again and the window read back (xcb_get_image). The first
// read-back that shows the ball in a new place ends the measurement, and the figure is
// the arrival of the damage report just before it. That report was the first drawing
// after the previous read-back, which did not yet show the ball, so the frame with the
// ball was painted between the two; the read-back's reply is an upper bound, also kept.
//
// The game's kick is aimed at (60, 23), left of the goal: from anywhere the ball can
// stand at a turn's start the shot crosses the goal line left of the left post, so every
// kick is a miss that ends the turn and leaves the ball whole on the pitch at y 23..27,
// where it can be seen. The player's turn is recognised on the screen: no result banner,
// and one black-rimmed ball on the lower pitch (the computer plays with a red-rimmed one).
// A press that moves no ball within the timeout is not counted, and is reported.
//
// Kicks by key go where the game's orange aim cross is. Before each, untimed: the focus
// goes to the match window; when no cross shows (the first key of a match only shows
// it), one Down key shows it; then the arrows take it from wherever it shows (the goal's
// centre at a turn's start) to (60, 23), 50 pixels a press with Control, 10 with Shift,
// 1 alone. Only once the cross is seen there and the window is quiet is the kick's key
// sent and timed, so that the frames the arrows caused are over; and as the arrows never
// move the ball, the first frame with the ball elsewhere is the kick's. The cross is
// orange, so it never looks like the black ring; whether the timed frame still showed it
// is reported.

#include "run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "detector.h"

namespace press_latency {

namespace {

class Run {
public:
    // `game` is null when the anchors are timed alone.
    Run(const Options& options, Display& display, Child* game, const std::vector<Anchor>& anchors)
        : m_options(options), m_display(display) {
        m_game.name = "game";
        m_game.child = game;
        for (const Anchor& anchor : anchors) {
            Target target;
            target.name = anchor.name;
            target.title = anchor.title;
            target.child = anchor.child;
            m_anchors.push_back(std::move(target));
        }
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
        for (Target& anchor : m_anchors) Attach(anchor, anchor.title, 240, 252);
        if (!m_game.child) {
            while (static_cast<std::int32_t>(m_anchors.front().samples.size()) <
                   m_options.presses) {
                CheckTime();
                AnchorPresses();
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
            // The game now shows its banner for 1.5 s and does nothing else: the anchors'
            // presses come in that quiet time.
            SleepMs(200);
            AnchorPresses();
        }
    }

    Measured Results() const { return Measured{m_game, m_anchors, m_matches}; }

private:
    void Log(const char* format, const std::string& text) const {
        if (m_options.verbose) std::fprintf(stderr, format, text.c_str());
    }

    void CheckTime() {
        if (NowNs() > m_deadlineNs)
            Fail(ExitCode::TimedOut, "the run took longer than its timeout");
        if (m_game.child) m_game.child->CheckAlive();
        for (Target& anchor : m_anchors) anchor.child->CheckAlive();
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

    // One press on each anchor, their order turned round each time, so that neither
    // always comes straight after the game's kick.
    void AnchorPresses() {
        if (m_anchorsReversed) {
            for (auto it = m_anchors.rbegin(); it != m_anchors.rend(); ++it) AnchorPress(*it);
        } else {
            for (Target& anchor : m_anchors) AnchorPress(anchor);
        }
        m_anchorsReversed = !m_anchorsReversed;
    }

    void AnchorPress(Target& anchor) {
        // The press puts the ring's centre on the pressed point; two points in turn.
        const Point aim = anchor.flip ? Point{180, 190} : Point{60, 60};
        anchor.flip = !anchor.flip;
        for (std::int32_t tries = 0; tries < 5; ++tries) {
            const std::size_t before = anchor.samples.size();
            TimeOne(anchor, aim, AnchorBall);
            if (anchor.samples.size() > before) return;
        }
        Fail(ExitCode::TimedOut, anchor.name + " took no press in five tries");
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
    std::vector<Target> m_anchors;
    bool m_anchorsReversed = false;
    std::int64_t m_deadlineNs = 0;
    std::uint8_t m_keycode = 0;
    std::uint8_t m_returnKey = 0;
    std::uint8_t m_leftKey = 0;
    std::uint8_t m_upKey = 0;
    std::uint8_t m_rightKey = 0;
    std::uint8_t m_downKey = 0;
    std::uint8_t m_shiftKey = 0;
    std::uint8_t m_controlKey = 0;
    Image m_lastSeen;
    std::int32_t m_matches = 0;
};

}  // namespace

Measured MeasureRun(const Options& options, Display& display, Child* game,
                    const std::vector<Anchor>& anchors) {
    Run run(options, display, game, anchors);
    run.Go();
    return run.Results();
}

}  // namespace press_latency
