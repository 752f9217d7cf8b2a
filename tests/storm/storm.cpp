#include "storm.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/game.h"
#include "match/form1.h"
#include "menus/form2.h"
#include "menus/frm0.h"
#include "menus/frm_spl.h"
#include "platform/runtime.h"
#include "platform/virtual_runtime.h"
#include "state/module1.h"
#include "tournament/frmt.h"

namespace storm {

Summary& Summary::operator+=(const Summary& other) {
    events += other.events;
    episodes += other.episodes;
    matchesFinished += other.matchesFinished;
    singleMatches += other.singleMatches;
    toWinMatches += other.toWinMatches;
    tournamentsStarted += other.tournamentsStarted;
    tournamentsFinished += other.tournamentsFinished;
    closes += other.closes;
    closedAtNotice += other.closedAtNotice;
    turns += other.turns;
    skips += other.skips;
    nameEdits += other.nameEdits;
    presses += other.presses;
    waits += other.waits;
    keys += other.keys;
    lookAways += other.lookAways;
    matchEvents += other.matchEvents;
    virtualMs += other.virtualMs;
    failed = failed || other.failed;
    return *this;
}

std::string Summary::Describe() const {
    return std::to_string(events) + " events (" + std::to_string(presses) + " presses, " +
           std::to_string(waits) + " waits, " + std::to_string(keys) + " keys, " +
           std::to_string(nameEdits) + " edits of the name, " + std::to_string(lookAways) +
           " looks away, " + std::to_string(closes) + " closes; " + std::to_string(matchEvents) +
           " during matches), " + std::to_string(episodes) + " episodes, " +
           std::to_string(matchesFinished) + " matches finished (" + std::to_string(singleMatches) +
           " single, " + std::to_string(matchesFinished - singleMatches) + " in tournaments, " +
           std::to_string(toWinMatches) + " to win), " + std::to_string(tournamentsFinished) +
           " of " + std::to_string(tournamentsStarted) + " tournaments finished, " +
           std::to_string(closedAtNotice) + " runs closed at the notice, " + std::to_string(turns) +
           " turns, " + std::to_string(skips) + " skips, " + std::to_string(virtualMs / 1000) +
           " s of virtual time";
}

namespace {

using state::Module1;

QtMessageHandler g_previousHandler = nullptr;

// Where the storm is, for a report when a broken check of the game itself, a sanitizer or
// a crash stops the process before the storm can say it.
std::uint64_t g_seed = 0;
std::int64_t g_event = 0;
const std::string* g_what = nullptr;

void ReportWhereItDied() {
    char text[512];
    const int length = std::snprintf(
        text, sizeof text,
        "\nfault storm: the process stops at seed %llu, event %lld (%s)\n"
        "replay with: KICKMOOR_STORM_SEED=%llu KICKMOOR_STORM_EVENTS=%lld fault_storm "
        "--gtest_filter=FaultStorm.DISABLED_LongRun --gtest_also_run_disabled_tests\n",
        static_cast<unsigned long long>(g_seed), static_cast<long long>(g_event),
        g_what ? g_what->c_str() : "", static_cast<unsigned long long>(g_seed),
        static_cast<long long>(g_event));
    if (length > 0)
        std::fwrite(text, 1,
                    std::min<std::size_t>(static_cast<std::size_t>(length), sizeof text - 1),
                    stderr);
    std::fflush(stderr);
}

extern "C" void StormDies(int signal) {
    ReportWhereItDied();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void ReportDeaths() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int signal : {SIGABRT, SIGSEGV, SIGFPE, SIGILL, SIGBUS}) std::signal(signal, StormDies);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(ReportWhereItDied);
#endif
}

// Context menus ask the offscreen platform for a keyboard grab it does not have, and it
// says so each time.
void QuietGrabs(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message == QLatin1String("This plugin does not support grabbing the keyboard")) return;
    if (g_previousHandler) g_previousHandler(type, context, message);
}

// How long a computer turn and a result banner last at most, in virtual milliseconds: an
// approach kick 500 ms after the turn opens and the kick at goal 200 ms later; the banner
// goes with the next tick of its 1500 ms timer.
constexpr std::int64_t kComputerTurnMs = 700;
constexpr std::int64_t kBannerMs = 1500;
constexpr std::int32_t kNameLimit = 8;
constexpr std::int32_t kMaxStars = 5;

enum class Window { None, Notice, Menu, Setup, Match, Tournament };

const char* NameOf(Window w) {
    switch (w) {
        case Window::None:
            return "no window";
        case Window::Notice:
            return "the launch notice";
        case Window::Menu:
            return "the main menu";
        case Window::Setup:
            return "the setup window";
        case Window::Match:
            return "the match window";
        case Window::Tournament:
            return "the tournament window";
    }
    return "?";
}

class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_engine(seed) {}
    // A whole number from lo to hi, both included.
    std::int32_t Int(std::int32_t lo, std::int32_t hi) {
        const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo + 1);
        return static_cast<std::int32_t>(lo + static_cast<std::int64_t>(m_engine() % span));
    }
    double Real() { return static_cast<double>(m_engine() >> 11) * (1.0 / 9007199254740992.0); }
    bool Chance(double p) { return Real() < p; }

private:
    std::mt19937_64 m_engine;
};

// Code points of a text; -1 when it holds half a surrogate pair.
std::int32_t CodePoints(const QString& text) {
    std::int32_t count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate()) return -1;
            ++i;
        } else if (c.isLowSurrogate()) {
            return -1;
        }
        ++count;
    }
    return count;
}

// Code points of a UTF-8 text; -1 when it is not well-formed UTF-8 (truncated or overlong
// sequences, encoded surrogates, values beyond U+10FFFF).
std::int32_t Utf8CodePoints(const std::string& text) {
    std::int32_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            length = 1;
            value = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
        } else {
            return -1;
        }
        if (i + length > text.size()) return -1;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return -1;
            value = (value << 6) | (next & 0x3F);
        }
        const char32_t least = length == 1 ? 0 : length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return -1;
        i += length;
        ++count;
    }
    return count;
}

std::int32_t Points(std::int32_t own, std::int32_t other) {
    return own + (own > other ? 10 : own == other ? 5 : 0);
}

std::string Stars(std::int32_t stars) {
    std::string text;
    for (std::int32_t i = 0; i < stars; ++i) text += " *";
    return text;
}

std::int32_t StarCount(const std::string& caption) {
    return static_cast<std::int32_t>(std::count(caption.begin(), caption.end(), '*'));
}

std::string Score(const match::Form1& m) {
    return std::to_string(m.State().GoalsOf(0)) + ":" + std::to_string(m.State().GoalsOf(1)) +
           " (" + std::to_string(m.State().ShotsOf(0)) + ":" +
           std::to_string(m.State().ShotsOf(1)) + ")";
}

std::string At(const match::Form1& m) {
    return " at turn " + std::to_string(m.State().ShotNumber());
}

std::string Pos(QPointF p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%g, %g)", p.x(), p.y());
    return text;
}

const char* ButtonName(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return "left";
        case Qt::RightButton:
            return "right";
        case Qt::MiddleButton:
            return "middle";
        default:
            return "back";
    }
}

// One run of the program, from the launch notice to its end.
struct Episode {
    explicit Episode(std::function<void(const std::string&)> fault) {
        state::Module1 = {};
        rt.OnFault(std::move(fault));
        game = std::make_unique<app::Game>();
        platform::Runtime::Dispatch([this] { game->Start(); });
        rt.Flush();
    }
    ~Episode() { game.reset(); }
    Episode(const Episode&) = delete;
    Episode& operator=(const Episode&) = delete;

    platform::VirtualRuntime rt;
    std::unique_ptr<app::Game> game;
};

// What the checks remember of an episode between events.
struct Track {
    Window previous = Window::None;
    bool launched = false;
    bool tournamentStarted = false;
    bool tournamentShown = false;
    // A close or the tournament's last message has been seen: the program may end.
    bool endExpected = false;
    bool closeSent = false;
    std::int64_t matchesStarted = 0;
    std::size_t messages = 0;

    // The running match, as seen after the last event.
    std::int32_t shotNumber = 0;
    std::int32_t goals1 = 0;
    std::int32_t goals2 = 0;
    std::array<std::int32_t, 2> bonus{};
    bool fiveShots = true;
    std::int64_t computerSince = -1;
    std::int32_t computerShot = 0;
    std::int64_t bannerSince = -1;
    std::int32_t bannerShot = 0;

    // The last finished match, as the match window ended it.
    bool haveLastMatch = false;
    std::array<std::int32_t, 2> lastTeams{};
    std::array<std::int32_t, 2> lastGoals{};

    // Tournament: the tour whose results have been taken in, and every booked match's
    // goals (home, away) by its pair of teams.
    std::int32_t tourRecorded = 0;
    std::map<std::pair<std::int32_t, std::int32_t>, std::pair<std::int32_t, std::int32_t>> booked;
};

// The message of a check is composed only when the check fails: the storm checks every
// invariant after every event, and composing a million texts would be most of its time.
#define STORM_EXPECT(condition, message) \
    do {                                 \
        if (!(condition)) Fail(message); \
    } while (false)

enum class Act {
    Wait,
    PressClient,
    PressChild,
    PressOutside,
    DoubleClick,
    Hold,
    Key,
    Close,
    LookAway,
    ClickLaunch,
    ClickSingle,
    ClickTournament,
    Type,
    Paste,
    EditKey,
    Ime,
    ClickStart,
    ClickBonus,
    ClickCheck,
    ClickMode,
    ClickTour,
    AimPress,
    ClickSkip,
};

struct Weighted {
    Act act;
    double weight;
};

class Storm {
public:
    explicit Storm(const Options& options) : m_options(options), m_rng(options.seed) {
        m_summary.seed = options.seed;
    }

    Summary Run() {
        // The clipboard outlives episodes; each run starts from an empty one so that a run
        // depends on its seed alone.
        QGuiApplication::clipboard()->clear();
        g_previousHandler = qInstallMessageHandler(QuietGrabs);
        ReportDeaths();
        g_seed = m_options.seed;
        g_what = &m_what;
        const auto started = std::chrono::steady_clock::now();
        while (m_event < m_options.events && !m_failed) {
            if (!m_ep) StartEpisode();
            if (m_failed) break;
            ++m_event;
            g_event = m_event;
            Step();
            CheckAfterEvent();
            if (!m_failed && m_ep && m_ep->rt.Ended()) EndEpisode();
            if (m_options.progressEvery > 0 && m_event % m_options.progressEvery == 0) {
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
                        .count();
                std::fprintf(stderr, "storm seed %llu: %.0f s, %s\n",
                             static_cast<unsigned long long>(m_options.seed), seconds,
                             Snapshot().Describe().c_str());
            }
        }
        if (m_failed) ReportTrail();
        if (m_ep) EndEpisode();
        qInstallMessageHandler(g_previousHandler);
        g_what = nullptr;
        m_summary.events = m_event;
        m_summary.failed = m_failed;
        return m_summary;
    }

private:
    Summary Snapshot() const {
        Summary s = m_summary;
        s.events = m_event;
        return s;
    }

    // Failures.

    void Fail(const std::string& what) {
        if (m_failed) return;
        m_failed = true;
        ADD_FAILURE() << "fault storm, seed " << m_options.seed << ", event " << m_event
                      << " (event " << m_episodeEvent << " of episode " << m_summary.episodes
                      << ": " << m_what << "): " << what;
    }

    void ReportTrail() {
        std::string trail;
        const std::int64_t first = std::max<std::int64_t>(1, m_event - kTrail + 1);
        for (std::int64_t e = first; e <= m_event; ++e) {
            trail += "  event " + std::to_string(e) + ": " +
                     m_trail[static_cast<std::size_t>(e % kTrail)] + "\n";
        }
        std::fprintf(stderr,
                     "fault storm: the last events before the failure:\n%s"
                     "replay with: KICKMOOR_STORM_SEED=%llu KICKMOOR_STORM_EVENTS=%lld fault_storm "
                     "--gtest_filter=FaultStorm.DISABLED_LongRun --gtest_also_run_disabled_tests\n",
                     trail.c_str(), static_cast<unsigned long long>(m_options.seed),
                     static_cast<long long>(m_event));
    }

    void Describe(std::string what) {
        m_what = std::move(what);
        m_trail[static_cast<std::size_t>(m_event % kTrail)] = m_what;
    }

    // Episodes.

    void StartEpisode() {
        m_ep = std::make_unique<Episode>([this](const std::string& message) { Fail(message); });
        m_track = Track{};
        m_episodeEvent = 0;
        ++m_summary.episodes;
        m_ep->rt.OnMessage([this](const platform::MessageRecord& record) { OnMessage(record); });
        // Every run starts at another time of day, which seeds every draw of the game.
        m_ep->rt.Advance(m_rng.Int(0, 80'000'000));
        m_episodeStartMs = m_ep->rt.NowMs();
        m_what = "the program starts";
        CheckAfterEvent();
    }

    void EndEpisode() {
        auto& rt = m_ep->rt;
        if (rt.Ended() && !m_failed) {
            // Nothing runs after the end: no timer, no message.
            const std::size_t messages = rt.Messages().size();
            std::int32_t shotNumber = 0;
            if (m_ep->game->HasMatch()) shotNumber = m_ep->game->Match().State().ShotNumber();
            rt.Advance(m_rng.Int(0, 5000));
            STORM_EXPECT(rt.Messages().size() == messages,
                         "a message box came after the end of the program");
            if (m_ep->game->HasMatch()) {
                STORM_EXPECT(m_ep->game->Match().State().ShotNumber() == shotNumber,
                             "a turn was played after the end");
            }
        }
        m_summary.virtualMs += rt.NowMs() - m_episodeStartMs;
        m_ep.reset();
    }

    // The windows of the game.

    app::Game& G() { return *m_ep->game; }

    platform::Form* FormOf(Window w) {
        auto& g = G();
        switch (w) {
            case Window::Notice:
                return &g.Notice();
            case Window::Menu:
                return g.HasMenu() ? &g.Menu() : nullptr;
            case Window::Setup:
                return g.HasSetup() ? &g.Setup() : nullptr;
            case Window::Match:
                return g.HasMatch() ? &g.Match() : nullptr;
            case Window::Tournament:
                return g.HasTournament() ? &g.Tournament() : nullptr;
            case Window::None:
                return nullptr;
        }
        return nullptr;
    }

    static constexpr std::array<Window, 5> kWindows{Window::Notice, Window::Menu, Window::Setup,
                                                    Window::Match, Window::Tournament};

    // The one game window on screen, or None; `count` gets how many are shown.
    Window Shown(std::int32_t& count) {
        Window shown = Window::None;
        count = 0;
        for (Window w : kWindows) {
            platform::Form* form = FormOf(w);
            if (form && form->Visible()) {
                ++count;
                shown = w;
            }
        }
        return shown;
    }

    bool IsGameWindow(const QWidget* widget) {
        for (Window w : kWindows) {
            platform::Form* form = FormOf(w);
            if (form && form->widget() == widget) return true;
        }
        return false;
    }

    // Input. Presses reach the game in two ways: through the window, as the window
    // system delivers them (the toolkit finds the widget under the pointer, opens context
    // menus, grabs the mouse between press and release), or straight to one widget.

    void WindowMouse(QWidget* top, QPointF local, Qt::MouseButton button,
                     Qt::KeyboardModifiers mods, QEvent::Type type) {
        QWindow* window = top->windowHandle();
        if (!window) {
            Fail(std::string("a shown window has no window handle: ") +
                 top->metaObject()->className());
            return;
        }
        m_buttons.setFlag(button, type == QEvent::MouseButtonPress);
        if (button == Qt::RightButton && type == QEvent::MouseButtonPress) AnswerContextMenu();
        qt_handleMouseEvent(window, local, window->mapToGlobal(local), m_buttons, button, type,
                            mods, m_mouseTime);
    }

    // A right press may open a context menu, and some of them run a loop of their own
    // until they close. The player then picks one of its entries with the keyboard or
    // leaves the menu with Escape, as soon as the toolkit runs events again.
    void AnswerContextMenu() {
        if (m_menuAnswerPending) return;
        m_menuAnswerPending = true;
        QTimer::singleShot(0, &m_timerContext, [this] {
            m_menuAnswerPending = false;
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            std::vector<QAction*> entries;
            for (QAction* action : menu->actions()) {
                if (action->isEnabled() && action->isVisible() && !action->isSeparator() &&
                    !action->menu()) {
                    entries.push_back(action);
                }
            }
            if (!entries.empty() && m_rng.Chance(0.6)) {
                QAction* entry = entries[static_cast<std::size_t>(
                    m_rng.Int(0, static_cast<std::int32_t>(entries.size()) - 1))];
                m_what += ", context menu entry \"" + entry->text().toStdString() + "\"";
                menu->setActiveAction(entry);
                SendKey(menu, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            } else {
                m_what += ", context menu left with Escape";
                SendKey(menu, Qt::Key_Escape, Qt::NoModifier, {});
            }
            if (QApplication::activePopupWidget() == menu) menu->close();
        });
    }

    void NextMouseTime() {
        // Far enough apart that the toolkit never takes two clicks for a double click.
        m_mouseTime += 1000;
        if (m_mouseTime > 2'000'000'000) m_mouseTime = 1000;
    }

    void WindowClick(QWidget* top, QPointF local, Qt::MouseButton button,
                     Qt::KeyboardModifiers mods) {
        NextMouseTime();
        QPointer<QWidget> guard(top);
        WindowMouse(top, local, button, mods, QEvent::MouseButtonPress);
        if (guard) WindowMouse(top, local, button, mods, QEvent::MouseButtonRelease);
        QCoreApplication::processEvents();
    }

    void DirectMouse(QWidget* target, QPointF local, Qt::MouseButton button,
                     Qt::KeyboardModifiers mods, QEvent::Type type) {
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons();
        QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, mods);
        QApplication::sendEvent(target, &event);
    }

    void DirectClick(QWidget* target, QPointF local, Qt::MouseButton button,
                     Qt::KeyboardModifiers mods) {
        QPointer<QWidget> guard(target);
        DirectMouse(target, local, button, mods, QEvent::MouseButtonPress);
        if (guard) DirectMouse(target, local, button, mods, QEvent::MouseButtonRelease);
        QCoreApplication::processEvents();
    }

    // A press that lands on the shown Skip button, with what it must leave alone: a click
    // skips, which leaves the ball where it is, and no press on the button kicks.
    struct SkipPress {
        bool on = false;
        Qt::MouseButton button = Qt::NoButton;
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::array<std::int32_t, 2> stars{};
        std::int32_t shotNumber = 0;
        bool shotTaken = false;
    };

    SkipPress BeforePress(QWidget* hit, Qt::MouseButton button) {
        SkipPress before;
        if (!G().HasMatch()) return before;
        auto& m = G().Match();
        if (!m.Visible() || hit != m.Command1.widget() || !hit->isVisible()) return before;
        before.on = true;
        before.button = button;
        before.left = m.Shape2.Left();
        before.top = m.Shape2.Top();
        before.stars = Module1.SideBonus;
        before.shotNumber = m.State().ShotNumber();
        before.shotTaken = m.State().ShotTaken();
        return before;
    }

    void AfterPress(const SkipPress& before) {
        if (!before.on || m_ep->rt.Ended()) return;
        auto& m = G().Match();
        if (!m.Visible()) return;
        STORM_EXPECT(m.Shape2.Left() == before.left && m.Shape2.Top() == before.top &&
                         Module1.SideBonus == before.stars,
                     std::string("a ") + ButtonName(before.button) +
                         " press on the Skip button kicked the ball" + At(m));
        if (before.button != Qt::LeftButton) {
            STORM_EXPECT(m.State().ShotNumber() == before.shotNumber &&
                             m.State().ShotTaken() == before.shotTaken,
                         std::string("a ") + ButtonName(before.button) +
                             " press on the Skip button played" + At(m));
        }
    }

    // The widget that takes a press made through the window at `local`.
    static QWidget* HitAt(QWidget* top, QPointF local) {
        QWidget* child = top->childAt(local.toPoint());
        return child ? child : top;
    }

    Qt::MouseButton RandomButton() {
        const double r = m_rng.Real();
        if (r < 0.70) return Qt::LeftButton;
        if (r < 0.85) return Qt::RightButton;
        if (r < 0.95) return Qt::MiddleButton;
        return Qt::BackButton;
    }

    Qt::KeyboardModifiers RandomModifiers() {
        const double r = m_rng.Real();
        if (r < 0.85) return Qt::NoModifier;
        if (r < 0.90) return Qt::ShiftModifier;
        if (r < 0.95) return Qt::ControlModifier;
        if (r < 0.98) return Qt::AltModifier;
        return Qt::ShiftModifier | Qt::ControlModifier;
    }

    // A point inside a rectangle of `width` × `height`, now and then at a half pixel, as
    // fractional scaling reports it.
    QPointF PointIn(std::int32_t width, std::int32_t height) {
        double x = m_rng.Int(0, std::max(0, width - 1));
        double y = m_rng.Int(0, std::max(0, height - 1));
        if (m_rng.Chance(0.15)) x += 0.5;
        if (m_rng.Chance(0.15)) y += 0.5;
        return {x, y};
    }

    std::vector<QWidget*> ShownChildren(QWidget* top) {
        std::vector<QWidget*> shown;
        for (QWidget* child : top->findChildren<QWidget*>()) {
            if (child->isVisible() && child->width() > 0 && child->height() > 0)
                shown.push_back(child);
        }
        return shown;
    }

    // A left click on a control as a player makes it: through the window at a point
    // inside it, or straight on the control.
    void ClickControl(const platform::Control& control, const char* name) {
        QWidget* widget = control.widget();
        if (!widget->isVisible()) {
            Describe(std::string("no click: ") + name + " is hidden");
            return;
        }
        QWidget* top = widget->window();
        const QPointF local = PointIn(widget->width(), widget->height());
        if (m_rng.Chance(0.6)) {
            Describe(std::string("click on ") + name + " at " + Pos(local) + " through the window");
            const QPointF at = widget->mapTo(top, local);
            const SkipPress before = BeforePress(HitAt(top, at), Qt::LeftButton);
            WindowClick(top, at, Qt::LeftButton, Qt::NoModifier);
            AfterPress(before);
        } else {
            Describe(std::string("click on ") + name + " at " + Pos(local));
            const SkipPress before = BeforePress(widget, Qt::LeftButton);
            DirectClick(widget, local, Qt::LeftButton, Qt::NoModifier);
            AfterPress(before);
        }
    }

    void PressChild(QWidget* top) {
        const auto children = ShownChildren(top);
        if (children.empty()) {
            PressClient(top);
            return;
        }
        QWidget* child = children[static_cast<std::size_t>(
            m_rng.Int(0, static_cast<std::int32_t>(children.size()) - 1))];
        const QPointF local = PointIn(child->width(), child->height());
        const Qt::MouseButton button = RandomButton();
        const Qt::KeyboardModifiers mods = RandomModifiers();
        const std::string what = std::string(ButtonName(button)) + " press on a " +
                                 child->metaObject()->className() + " at " + Pos(local);
        if (m_rng.Chance(0.5)) {
            Describe(what + " through the window");
            const QPointF at = child->mapTo(top, local);
            const SkipPress before = BeforePress(HitAt(top, at), button);
            WindowClick(top, at, button, mods);
            AfterPress(before);
        } else {
            Describe(what);
            const SkipPress before = BeforePress(child, button);
            DirectClick(child, local, button, mods);
            AfterPress(before);
        }
    }

    void PressClient(QWidget* top) {
        const QPointF local = PointIn(top->width(), top->height());
        const Qt::MouseButton button = RandomButton();
        Describe(std::string(ButtonName(button)) + " press at " + Pos(local) +
                 " on the client area");
        const SkipPress before = BeforePress(HitAt(top, local), button);
        WindowClick(top, local, button, RandomModifiers());
        AfterPress(before);
    }

    // Beyond the client area, where only a press sent to the window itself can land.
    void PressOutside(QWidget* top) {
        double x = m_rng.Int(-40, top->width() + 40) + (m_rng.Chance(0.5) ? 0.5 : 0.0);
        double y = m_rng.Int(-40, top->height() + 40) + (m_rng.Chance(0.5) ? 0.5 : 0.0);
        if (m_rng.Chance(0.5)) {
            x = m_rng.Chance(0.5) ? -m_rng.Int(1, 40) : top->width() + m_rng.Int(0, 40);
        } else {
            y = m_rng.Chance(0.5) ? -m_rng.Int(1, 40) : top->height() + m_rng.Int(0, 40);
        }
        const Qt::MouseButton button = RandomButton();
        Describe(std::string(ButtonName(button)) + " press outside the client area at " +
                 Pos({x, y}));
        DirectClick(top, QPointF(x, y), button, RandomModifiers());
    }

    QPointF RandomPointOnWindow(QWidget* top) {
        const auto children = ShownChildren(top);
        if (!children.empty() && m_rng.Chance(0.5)) {
            QWidget* child = children[static_cast<std::size_t>(
                m_rng.Int(0, static_cast<std::int32_t>(children.size()) - 1))];
            return child->mapTo(top, PointIn(child->width(), child->height()));
        }
        return PointIn(top->width(), top->height());
    }

    void DoubleClick(QWidget* top) {
        const QPointF local = RandomPointOnWindow(top);
        const Qt::MouseButton button = m_rng.Chance(0.8) ? Qt::LeftButton : RandomButton();
        Describe(std::string(ButtonName(button)) + " double click at " + Pos(local));
        const SkipPress before = BeforePress(HitAt(top, local), button);
        DoubleClickAt(top, local, button);
        AfterPress(before);
    }

    void DoubleClickAt(QWidget* top, QPointF local, Qt::MouseButton button) {
        NextMouseTime();
        QPointer<QWidget> guard(top);
        WindowMouse(top, local, button, Qt::NoModifier, QEvent::MouseButtonPress);
        if (guard) WindowMouse(top, local, button, Qt::NoModifier, QEvent::MouseButtonRelease);
        QCoreApplication::processEvents();
        // The second press only if the first left the window there to take it.
        if (!guard || !top->isVisible() || m_ep->rt.Ended()) return;
        m_mouseTime += 50;
        WindowMouse(top, local, button, Qt::NoModifier, QEvent::MouseButtonPress);
        if (guard) WindowMouse(top, local, button, Qt::NoModifier, QEvent::MouseButtonRelease);
        QCoreApplication::processEvents();
    }

    // A press held while the clock runs, released where it was made.
    void Hold(QWidget* top) {
        const QPointF local = RandomPointOnWindow(top);
        const Qt::MouseButton button = m_rng.Chance(0.8) ? Qt::LeftButton : RandomButton();
        const std::int32_t ms = m_rng.Int(0, 2500);
        Describe(std::string(ButtonName(button)) + " press at " + Pos(local) + " held for " +
                 std::to_string(ms) + " ms");
        NextMouseTime();
        QPointer<QWidget> guard(top);
        WindowMouse(top, local, button, Qt::NoModifier, QEvent::MouseButtonPress);
        QCoreApplication::processEvents();
        m_ep->rt.Advance(ms);
        m_mouseTime += ms;
        if (guard) WindowMouse(top, local, button, Qt::NoModifier, QEvent::MouseButtonRelease);
        QCoreApplication::processEvents();
    }

    void SendKey(QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text) {
        QPointer<QWidget> guard(target);
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &press);
        if (!guard) return;
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(target, &release);
    }

    // Keys go where the keyboard focus is: the focused control of the shown window, or an
    // open context menu.
    QWidget* KeyTarget(QWidget* top) {
        if (QWidget* popup = QApplication::activePopupWidget(); popup && m_rng.Chance(0.5))
            return popup;
        QWidget* focus = top->focusWidget();
        return focus && focus->isVisible() ? focus : top;
    }

    void Key(QWidget* top) {
        struct K {
            int key;
            const char* text;
            const char* name;
            double weight;
        };
        static const K keys[] = {
            {Qt::Key_Tab, "\t", "Tab", 20},
            {Qt::Key_Backtab, "", "Shift+Tab", 8},
            {Qt::Key_Space, " ", "Space", 25},
            {Qt::Key_Return, "\r", "Return", 12},
            {Qt::Key_Enter, "\r", "Enter", 5},
            {Qt::Key_Escape, "\x1b", "Escape", 5},
            {Qt::Key_Up, "", "Up", 3},
            {Qt::Key_Down, "", "Down", 3},
            {Qt::Key_Left, "", "Left", 2},
            {Qt::Key_Right, "", "Right", 2},
            {Qt::Key_Home, "", "Home", 2},
            {Qt::Key_End, "", "End", 2},
            {Qt::Key_Backspace, "\b", "Backspace", 3},
            {Qt::Key_X, "x", "x", 6},
        };
        double total = 0;
        for (const K& k : keys) total += k.weight;
        double r = m_rng.Real() * total;
        const K* chosen = &keys[0];
        for (const K& k : keys) {
            if (r < k.weight) {
                chosen = &k;
                break;
            }
            r -= k.weight;
        }
        Qt::KeyboardModifiers mods =
            chosen->key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
        QWidget* target = KeyTarget(top);
        Describe(std::string(chosen->name) + " key to a " + target->metaObject()->className());
        SendKey(target, chosen->key, mods, QString::fromLatin1(chosen->text));
        QCoreApplication::processEvents();
    }

    void Close(QWidget* top, Window w) {
        Describe(std::string("close box of ") + NameOf(w));
        m_track.endExpected = true;
        m_track.closeSent = true;
        ++m_summary.closes;
        if (w == Window::Notice) ++m_summary.closedAtNotice;
        QCloseEvent event;
        QApplication::sendEvent(top, &event);
        QCoreApplication::processEvents();
    }

    // The player turns to another program for a while and comes back: the game's window
    // loses the activation and gets it again through the window system, which must not
    // count as showing the window anew.
    void LookAway(QWidget* top) {
        const std::int32_t ms = m_rng.Int(0, 3000);
        Describe("another program is active for " + std::to_string(ms) + " ms");
        if (!m_otherProgram) {
            m_otherProgram = std::make_unique<QWindow>();
            m_otherProgram->setGeometry(0, 0, 64, 64);
        }
        m_otherProgram->show();
        m_otherProgram->requestActivate();
        QCoreApplication::processEvents();
        m_ep->rt.Advance(ms);
        m_otherProgram->hide();
        if (top->isVisible() && top->windowHandle()) top->windowHandle()->requestActivate();
        QCoreApplication::processEvents();
    }

    void Wait() {
        const double r = m_rng.Real();
        std::int32_t ms = 0;
        if (r < 0.08) {
            ms = 0;
        } else if (r < 0.38) {
            ms = m_rng.Int(1, 100);
        } else if (r < 0.73) {
            ms = m_rng.Int(100, 800);
        } else if (r < 0.95) {
            ms = m_rng.Int(800, 3000);
        } else {
            ms = m_rng.Int(3000, 6000);
        }
        Describe("wait " + std::to_string(ms) + " ms");
        m_ep->rt.Advance(ms);
        QCoreApplication::processEvents();
    }

    // Texts for the name box: the player's alphabet, Cyrillic, characters outside the
    // basic plane, markup, marks and joiners, right-to-left scripts, now and then a
    // line break or a tab in what is pasted.
    char32_t RandomCodePoint(std::int32_t flavour, bool pasted) {
        const double r = m_rng.Real();
        switch (flavour) {
            case 0:
                return static_cast<char32_t>(m_rng.Int(0x20, 0x7E));
            case 1:
                if (r < 0.8) return static_cast<char32_t>(m_rng.Int(0x410, 0x44F));
                return r < 0.9 ? U'Ё' : U'ё';
            case 2: {
                static const std::array<std::pair<char32_t, char32_t>, 5> ranges{{
                    {0x1F600, 0x1F64F},
                    {0x1D400, 0x1D433},
                    {0x20000, 0x2000F},
                    {0x10348, 0x10348},
                    {0x1F1E6, 0x1F1FF},
                }};
                const auto& range = ranges[static_cast<std::size_t>(m_rng.Int(0, 4))];
                return static_cast<char32_t>(m_rng.Int(static_cast<std::int32_t>(range.first),
                                                       static_cast<std::int32_t>(range.second)));
            }
            case 3: {
                static const char32_t marks[] = {0x0301, 0x0308, 0x200D, 0x200B, 0x200E,
                                                 0x202E, 0xFEFF, 0x00A0, 0x00AD, 0xFE0F};
                if (r < 0.5) return marks[m_rng.Int(0, 9)];
                return static_cast<char32_t>(m_rng.Int('a', 'z'));
            }
            case 4:
                if (r < 0.5) return static_cast<char32_t>(m_rng.Int(0x5D0, 0x5EA));
                return static_cast<char32_t>(m_rng.Int(0x627, 0x64A));
            case 5:
                return static_cast<char32_t>(m_rng.Int(0x4E00, 0x4FFF));
            default:
                if (pasted && r < 0.05) return r < 0.025 ? U'\n' : U'\t';
                return RandomCodePoint(m_rng.Int(0, 5), pasted);
        }
    }

    QString RandomText(std::int32_t codePoints, bool pasted) {
        static const char* const markup[] = {"<b>A</b>",    "<i>",  "</b>", "&amp;", "&",  "<br>",
                                             "<img src=x>", "&lt;", "<",    ">",     "\"", "'"};
        const std::int32_t flavour = m_rng.Int(0, 6);
        QString text;
        std::int32_t count = 0;
        while (count < codePoints) {
            if (m_rng.Chance(0.08)) {
                const QString token = QString::fromUtf8(markup[m_rng.Int(0, 11)]);
                text += token;
                count += static_cast<std::int32_t>(token.size());
                continue;
            }
            const char32_t c = RandomCodePoint(flavour, pasted);
            text += QString::fromUcs4(&c, 1);
            ++count;
        }
        return text;
    }

    QLineEdit* NameBox() { return static_cast<QLineEdit*>(G().Menu().Text1.widget()); }

    void FocusNameBox() {
        QLineEdit* edit = NameBox();
        if (m_rng.Chance(0.6)) {
            QWidget* top = edit->window();
            WindowClick(top, edit->mapTo(top, PointIn(edit->width(), edit->height())),
                        Qt::LeftButton, Qt::NoModifier);
        } else {
            edit->setFocus(Qt::OtherFocusReason);
        }
    }

    // A full box takes nothing more: the player usually selects the name or rubs a few
    // characters out before typing or pasting a new one.
    void MakeRoom(QLineEdit* edit) {
        const double r = m_rng.Real();
        if (r < 0.35) {
            SendKey(edit, Qt::Key_A, Qt::ControlModifier, {});
        } else if (r < 0.7) {
            const std::int32_t n = m_rng.Int(1, 8);
            for (std::int32_t i = 0; i < n; ++i)
                SendKey(edit, Qt::Key_Backspace, Qt::NoModifier, {});
        }
        CheckNameBox();
    }

    void Type() {
        const std::int32_t length = m_rng.Chance(0.8) ? m_rng.Int(1, 10) : m_rng.Int(10, 30);
        const QString text = RandomText(length, false);
        Describe("type \"" + text.toStdString() + "\" into the name box");
        FocusNameBox();
        QLineEdit* edit = NameBox();
        MakeRoom(edit);
        const QList<uint> codePoints = text.toUcs4();
        for (uint c : codePoints) {
            const auto cp = static_cast<char32_t>(c);
            int key = 0;
            if (c >= 'a' && c <= 'z') key = Qt::Key_A + static_cast<int>(c - 'a');
            if (c >= 'A' && c <= 'Z') key = Qt::Key_A + static_cast<int>(c - 'A');
            if (c >= '0' && c <= '9') key = Qt::Key_0 + static_cast<int>(c - '0');
            if (c == ' ') key = Qt::Key_Space;
            // A key of a keyboard or an input method brings a whole character, never half
            // of a surrogate pair.
            SendKey(edit, key, Qt::NoModifier, QString::fromUcs4(&cp, 1));
            CheckNameBox();
            if (m_failed) return;
        }
        ++m_summary.nameEdits;
        QCoreApplication::processEvents();
    }

    void Paste() {
        const double r = m_rng.Real();
        const std::int32_t length = r < 0.6   ? m_rng.Int(1, 20)
                                    : r < 0.9 ? m_rng.Int(20, 200)
                                              : m_rng.Int(200, 3000);
        const QString text = RandomText(length, true);
        Describe("paste " + std::to_string(text.size()) + " UTF-16 units beginning \"" +
                 text.left(24).toStdString() + "\" into the name box");
        QGuiApplication::clipboard()->setText(text);
        FocusNameBox();
        QLineEdit* edit = NameBox();
        MakeRoom(edit);
        if (m_rng.Chance(0.7)) {
            SendKey(edit, Qt::Key_V, Qt::ControlModifier, {});
        } else {
            SendKey(edit, Qt::Key_Insert, Qt::ShiftModifier, {});
        }
        ++m_summary.nameEdits;
        QCoreApplication::processEvents();
    }

    void EditKey() {
        struct K {
            int key;
            Qt::KeyboardModifiers mods;
            const char* name;
        };
        static const K keys[] = {
            {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
            {Qt::Key_Delete, Qt::NoModifier, "Delete"},
            {Qt::Key_Home, Qt::NoModifier, "Home"},
            {Qt::Key_End, Qt::NoModifier, "End"},
            {Qt::Key_Left, Qt::NoModifier, "Left"},
            {Qt::Key_Right, Qt::NoModifier, "Right"},
            {Qt::Key_Left, Qt::ShiftModifier, "Shift+Left"},
            {Qt::Key_Home, Qt::ShiftModifier, "Shift+Home"},
            {Qt::Key_End, Qt::ShiftModifier, "Shift+End"},
            {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
            {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
            {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Z"},
            {Qt::Key_Y, Qt::ControlModifier, "Ctrl+Y"},
            {Qt::Key_X, Qt::ControlModifier, "Ctrl+X"},
            {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"},
            {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},
            {Qt::Key_Backspace, Qt::ControlModifier, "Ctrl+Backspace"},
            {Qt::Key_Delete, Qt::ControlModifier, "Ctrl+Delete"},
        };
        const K& k = keys[m_rng.Int(0, static_cast<std::int32_t>(std::size(keys)) - 1)];
        Describe(std::string(k.name) + " in the name box");
        QLineEdit* edit = NameBox();
        edit->setFocus(Qt::OtherFocusReason);
        SendKey(edit, k.key, k.mods, {});
        ++m_summary.nameEdits;
        QCoreApplication::processEvents();
    }

    // An input method composes first and then commits a whole text at once.
    void Ime() {
        const QString text = RandomText(m_rng.Int(1, 12), false);
        Describe("input method commits \"" + text.toStdString() + "\" into the name box");
        QLineEdit* edit = NameBox();
        edit->setFocus(Qt::OtherFocusReason);
        {
            QInputMethodEvent compose(text.left(2), {});
            QApplication::sendEvent(edit, &compose);
        }
        CheckNameBox();
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
        ++m_summary.nameEdits;
        QCoreApplication::processEvents();
    }

    // A press on the pitch: mostly at the goal, which ends the turn, or into mid-pitch for
    // an approach; now and then anywhere.
    void AimPress(match::Form1& m) {
        QWidget* top = m.widget();
        const double r = m_rng.Real();
        QPointF p;
        if (r < 0.55) {
            p = QPointF(m_rng.Int(70, 160), m_rng.Int(0, 23));
        } else if (r < 0.80) {
            p = QPointF(m_rng.Int(60, 180), m_rng.Int(40, 190));
        } else {
            p = PointIn(top->width(), top->height());
        }
        if (m_rng.Chance(0.1)) p += QPointF(0.5, 0.5);
        const Qt::MouseButton button = m_rng.Chance(0.8) ? Qt::LeftButton : RandomButton();
        if (m_rng.Chance(0.85)) {
            Describe(std::string(ButtonName(button)) + " press on the pitch at " + Pos(p) +
                     " through the window");
            const SkipPress before = BeforePress(HitAt(top, p), button);
            WindowClick(top, p, button, RandomModifiers());
            AfterPress(before);
        } else {
            Describe(std::string(ButtonName(button)) + " press on the pitch at " + Pos(p));
            DirectClick(top, p, button, RandomModifiers());
        }
    }

    Act Pick(std::initializer_list<Weighted> choices) {
        double total = 0;
        for (const Weighted& c : choices) total += c.weight;
        double r = m_rng.Real() * total;
        for (const Weighted& c : choices) {
            if (r < c.weight) return c.act;
            r -= c.weight;
        }
        return choices.begin()->act;
    }

    Act Choose(Window w) {
        switch (w) {
            case Window::Notice:
                return Pick({{Act::ClickLaunch, 40},
                             {Act::PressChild, 12},
                             {Act::PressClient, 10},
                             {Act::Key, 10},
                             {Act::Wait, 8},
                             {Act::DoubleClick, 2},
                             {Act::PressOutside, 2},
                             {Act::Hold, 1},
                             {Act::LookAway, 1},
                             {Act::Close, 1.5}});
            case Window::Menu:
                return Pick({{Act::ClickSingle, 12},
                             {Act::ClickTournament, 6},
                             {Act::Type, 10},
                             {Act::Paste, 8},
                             {Act::EditKey, 8},
                             {Act::Ime, 3},
                             {Act::PressChild, 10},
                             {Act::PressClient, 8},
                             {Act::Key, 8},
                             {Act::Wait, 5},
                             {Act::DoubleClick, 1},
                             {Act::PressOutside, 1},
                             {Act::Hold, 1},
                             {Act::LookAway, 1},
                             {Act::Close, 0.3}});
            case Window::Setup:
                return Pick({{Act::ClickStart, 15},
                             {Act::ClickBonus, 8},
                             {Act::ClickCheck, 5},
                             {Act::ClickMode, 4},
                             {Act::PressChild, 10},
                             {Act::PressClient, 6},
                             {Act::Key, 8},
                             {Act::Wait, 4},
                             {Act::DoubleClick, 1},
                             {Act::PressOutside, 1},
                             {Act::Hold, 1},
                             {Act::LookAway, 1},
                             {Act::Close, 0.3}});
            case Window::Tournament:
                return Pick({{Act::ClickTour, 30},
                             {Act::PressChild, 8},
                             {Act::PressClient, 6},
                             {Act::Key, 6},
                             {Act::Wait, 4},
                             {Act::DoubleClick, 1},
                             {Act::PressOutside, 1},
                             {Act::Hold, 1},
                             {Act::LookAway, 2},
                             {Act::Close, 0.3}});
            case Window::Match: {
                auto& m = G().Match();
                const double skip = m.Command1.Visible() ? 1.0 : 0.0;
                if (!m.State().ResultShowing() && !m.State().ComputerTurn()) {
                    return Pick({{Act::AimPress, 30},
                                 {Act::PressClient, 15},
                                 {Act::PressChild, 6},
                                 {Act::ClickSkip, 8 * skip},
                                 {Act::Key, 4},
                                 {Act::Wait, 8},
                                 {Act::DoubleClick, 2},
                                 {Act::PressOutside, 1},
                                 {Act::Hold, 1},
                                 {Act::LookAway, 1},
                                 {Act::Close, 0.02}});
                }
                return Pick({{Act::Wait, 40},
                             {Act::AimPress, 4},
                             {Act::PressClient, 4},
                             {Act::PressChild, 2},
                             {Act::ClickSkip, 2 * skip},
                             {Act::Key, 2},
                             {Act::DoubleClick, 1},
                             {Act::Hold, 1},
                             {Act::PressOutside, 0.5},
                             {Act::LookAway, 1},
                             {Act::Close, 0.02}});
            }
            case Window::None:
                break;
        }
        return Act::Wait;
    }

    void Tally(Act act) {
        switch (act) {
            case Act::Wait:
                ++m_summary.waits;
                break;
            case Act::Key:
                ++m_summary.keys;
                break;
            case Act::LookAway:
                ++m_summary.lookAways;
                break;
            case Act::Type:
            case Act::Paste:
            case Act::EditKey:
            case Act::Ime:
            case Act::Close:
                break;  // counted where they are made
            default:
                ++m_summary.presses;
                break;
        }
    }

    void Step() {
        ++m_episodeEvent;
        std::int32_t count = 0;
        const Window w = Shown(count);
        m_track.closeSent = false;
        if (w == Window::None) {
            Wait();
            return;
        }
        QWidget* top = FormOf(w)->widget();
        if (w == Window::Match) ++m_summary.matchEvents;
        const Act act = Choose(w);
        Tally(act);
        switch (act) {
            case Act::Wait:
                Wait();
                break;
            case Act::PressClient:
                PressClient(top);
                break;
            case Act::PressChild:
                PressChild(top);
                break;
            case Act::PressOutside:
                PressOutside(top);
                break;
            case Act::DoubleClick:
                DoubleClick(top);
                break;
            case Act::Hold:
                Hold(top);
                break;
            case Act::Key:
                Key(top);
                break;
            case Act::Close:
                Close(top, w);
                break;
            case Act::LookAway:
                LookAway(top);
                break;
            case Act::ClickLaunch:
                ClickControl(G().Notice().Command1, "the launch button");
                break;
            case Act::ClickSingle:
                ClickControl(G().Menu().Command3, "\"Single Match\"");
                break;
            case Act::ClickTournament:
                ClickControl(G().Menu().Command1, "\"New tournament\"");
                break;
            case Act::Type:
                Type();
                break;
            case Act::Paste:
                Paste();
                break;
            case Act::EditKey:
                EditKey();
                break;
            case Act::Ime:
                Ime();
                break;
            case Act::ClickStart:
                ClickControl(G().Setup().Command1, "\"start\"");
                break;
            case Act::ClickBonus: {
                auto& s = G().Setup();
                const platform::Button* buttons[] = {&s.Command2, &s.Command3, &s.Command4,
                                                     &s.Command5};
                const std::int32_t i = m_rng.Int(0, 3);
                ClickControl(*buttons[i], ("bonus button " + std::to_string(i + 2)).c_str());
                break;
            }
            case Act::ClickCheck:
                ClickControl(G().Setup().Check1, "\"Invert order\"");
                break;
            case Act::ClickMode:
                ClickControl(G().Setup().Label3, "the mode link");
                break;
            case Act::ClickTour:
                ClickControl(G().Tournament().Command1, "the tour button");
                break;
            case Act::AimPress:
                AimPress(G().Match());
                break;
            case Act::ClickSkip: {
                auto& m = G().Match();
                if (!m.State().ResultShowing() && !m.State().ComputerTurn()) ++m_summary.skips;
                ClickControl(m.Command1, "Skip");
                break;
            }
        }
    }

    // The messages of the game: one at the end of every match, one at the end of the
    // tournament. Checked while the box is open, when the window that shows it is as the
    // message found it.
    void OnMessage(const platform::MessageRecord& record) {
        ++m_track.messages;
        STORM_EXPECT(record.title == "Kickmoor", "a message box titled \"" + record.title + "\"");
        auto& g = G();
        const auto& M = Module1;
        if (g.HasMatch() && g.Match().Visible()) {
            auto& m = g.Match();
            ++m_summary.matchesFinished;
            m_summary.turns += m.State().ShotNumber() - 1;
            if (M.TournamentMode == 0) ++m_summary.singleMatches;
            if (!M.FiveShotsMode) ++m_summary.toWinMatches;
            STORM_EXPECT(
                !m.State().ResultShowing() && !m.State().ComputerTurn() && !m.Timer1.Enabled() &&
                    !m.Timer2.Enabled() && !m.Timer3.Enabled() && !m.Label1.Visible(),
                "the match ends while a banner, a computer turn or a timer is still running");
            const bool over = M.FiveShotsMode ? m.State().ShotNumber() == 11
                                              : m.State().ShotNumber() % 2 == 1 &&
                                                    m.State().ShotNumber() > 10 &&
                                                    m.State().GoalsOf(0) != m.State().GoalsOf(1);
            STORM_EXPECT(over, "the match ended at turn " + std::to_string(m.State().ShotNumber()) +
                                   " at " + Score(m) +
                                   (M.FiveShotsMode ? " in \"5 shoots\"" : " in \"To Win!\""));
            std::string expected = "Game draw";
            if (m.State().GoalsOf(0) > m.State().GoalsOf(1))
                expected = M.TeamName[static_cast<std::size_t>(M.SideTeam[0])] + " win!";
            if (m.State().GoalsOf(1) > m.State().GoalsOf(0))
                expected = M.TeamName[static_cast<std::size_t>(M.SideTeam[1])] + " win!";
            STORM_EXPECT(record.prompt == expected,
                         "the match at " + Score(m) + " ends with \"" + record.prompt + "\"");
            STORM_EXPECT(
                M.LastScore[0] == m.State().GoalsOf(0) && M.LastScore[1] == m.State().GoalsOf(1),
                "the last score is not the match's goals");
            m_track.haveLastMatch = true;
            m_track.lastTeams = M.SideTeam;
            m_track.lastGoals = {m.State().GoalsOf(0), m.State().GoalsOf(1)};
            return;
        }
        if (g.HasTournament() && g.Tournament().Visible() && g.Tournament().Tour() == 5 &&
            g.Tournament().TourPlayed()) {
            ++m_summary.tournamentsFinished;
            m_track.endExpected = true;
            const std::int32_t place = M.Standings[0][1];
            const std::string expected =
                place == 1 ? "Congratulations! You win the tournament! Your rating points: XX"
                           : "Tournament is over! Your result: " + std::to_string(place) + " place";
            STORM_EXPECT(record.prompt == expected,
                         "the tournament ends with \"" + record.prompt + "\"");
            return;
        }
        Fail("a message box that no end of a match or tournament explains: \"" + record.prompt +
             "\"");
    }

    // The checks after every event.

    void CheckAfterEvent() {
        if (m_failed) return;
        auto& rt = m_ep->rt;
        std::int32_t count = 0;
        const Window shown = Shown(count);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && !IsGameWindow(top) && top->windowType() != Qt::Popup) {
                Fail(std::string("a window the game does not have is shown: ") +
                     top->metaObject()->className());
                return;
            }
        }
        STORM_EXPECT(rt.Messages().size() == m_track.messages, "a message box went by unchecked");

        if (rt.Ended()) {
            STORM_EXPECT(count == 0,
                         std::to_string(count) + " windows stay after the end of the program");
            STORM_EXPECT(m_track.endExpected,
                         "the program ended without a close or the tournament's end");
            CheckMatchCounters();
            return;
        }
        STORM_EXPECT(!m_track.closeSent, "closing a window did not end the program");
        if (count != 1) {
            Fail(std::to_string(count) + " game windows are shown while the program runs");
            return;
        }
        CheckRoad(m_track.previous, shown);
        if (m_failed) return;
        if (shown == Window::Menu) m_track.launched = true;
        if (shown == Window::Tournament && !m_track.tournamentStarted) {
            m_track.tournamentStarted = true;
            ++m_summary.tournamentsStarted;
        }
        if (shown == Window::Tournament) m_track.tournamentShown = true;

        CheckNotice();
        if (G().HasMenu()) CheckNameBox();
        if (shown == Window::Menu) {
            STORM_EXPECT(G().Menu().Label5.Caption() == "Your record rating: none",
                         "the rating line reads \"" + G().Menu().Label5.Caption() + "\"");
        }
        if (shown == Window::Setup) CheckSetup();
        CheckMatchCounters();
        if (G().HasMatch()) {
            if (shown == Window::Match) {
                if (m_track.previous != Window::Match) CheckMatchStart();
                CheckRunningMatch();
            } else {
                CheckMatchAtRest();
            }
        }
        if (G().HasTournament()) CheckTournament(shown);
        m_track.previous = shown;
    }

    // The road between the windows: each step is one that a click or the end of a match
    // makes.
    void CheckRoad(Window from, Window to) {
        if (from == to) return;
        const bool tournament = Module1.TournamentMode != 0;
        bool allowed = false;
        switch (from) {
            case Window::None:
                allowed = to == Window::Notice;
                break;
            case Window::Notice:
                allowed = to == Window::Menu;
                break;
            case Window::Menu:
                allowed = to == Window::Setup || to == Window::Tournament;
                break;
            case Window::Setup:
                allowed = to == Window::Match;
                break;
            case Window::Match:
                allowed = tournament ? to == Window::Tournament : to == Window::Menu;
                break;
            case Window::Tournament:
                allowed = to == Window::Match;
                break;
        }
        STORM_EXPECT(allowed, std::string("the game went from ") + NameOf(from) + " to " +
                                  NameOf(to) +
                                  (tournament ? " in a tournament" : " in single-match mode"));
        STORM_EXPECT(!(to == Window::Menu && m_track.tournamentStarted),
                     "the main menu came back during a tournament");
    }

    void CheckNotice() {
        auto& notice = G().Notice();
        if (m_track.launched) {
            STORM_EXPECT(!notice.Visible() && !notice.Loaded(),
                         "the launch notice is back after the launch");
        }
        if (!G().HasMenu()) {
            STORM_EXPECT(notice.Visible(), "neither the notice nor the menu is there");
        }
    }

    // The name box never holds more than eight characters, and never half of one.
    void CheckNameBox() {
        auto& menu = G().Menu();
        const QString text = static_cast<QLineEdit*>(menu.Text1.widget())->text();
        const std::int32_t units = CodePoints(text);
        STORM_EXPECT(units >= 0, "the name box holds half a surrogate pair");
        STORM_EXPECT(units <= kNameLimit,
                     "the name box holds " + std::to_string(units) + " characters");
        const std::string utf8 = menu.Text1.Text();
        const std::int32_t codePoints = Utf8CodePoints(utf8);
        STORM_EXPECT(codePoints >= 0, "the name box's text is not well-formed UTF-8");
        STORM_EXPECT(codePoints == units,
                     "the name box's text loses characters on its way to the game");
        const std::int32_t team = Utf8CodePoints(Module1.TeamName[1]);
        STORM_EXPECT(team >= 0 && team <= kNameLimit, "the player's team name has " +
                                                          std::to_string(team) +
                                                          " characters or is not well-formed");
    }

    void CheckSetup() {
        auto& s = G().Setup();
        const auto& M = Module1;
        const std::string line = M.TeamName[static_cast<std::size_t>(M.SideTeam[0])] + " VS " +
                                 M.TeamName[static_cast<std::size_t>(M.SideTeam[1])];
        STORM_EXPECT(s.Label1.Caption() == line,
                     "the match line reads \"" + s.Label1.Caption() + "\"");
        const bool inverted = s.Check1.Value() == 1;
        STORM_EXPECT(M.SideTeam[0] == (inverted ? 2 : 1) && M.SideTeam[1] == (inverted ? 1 : 2),
                     "the sides do not follow \"Invert order\"");
        STORM_EXPECT(s.Label3.Caption() == (M.FiveShotsMode ? "Game: 5 shoots" : "Game: To Win!"),
                     "the mode link reads \"" + s.Label3.Caption() + "\"");
        STORM_EXPECT(s.BonusChoice >= 2 && s.BonusChoice <= 5 &&
                         s.Label2.Caption() == "Use bonus: " + std::to_string(s.BonusChoice),
                     "the bonus choice " + std::to_string(s.BonusChoice) + " shows \"" +
                         s.Label2.Caption() + "\"");
        STORM_EXPECT(M.TournamentMode == 0, "the setup window is open in a tournament");
    }

    // The counters of the match window follow from the turn number at every moment
    // between two events: the turn that closes counts, passes the side on and writes the
    // score line in one step, and the end of a match resets them all at once.
    void CheckMatchCounters() {
        if (!G().HasMatch()) return;
        auto& m = G().Match();
        STORM_EXPECT(m.State().ShotNumber() >= 1,
                     "the turn number is " + std::to_string(m.State().ShotNumber()));
        STORM_EXPECT(m.State().ShotsOf(0) == m.State().ShotNumber() / 2 &&
                         m.State().ShotsOf(1) == (m.State().ShotNumber() - 1) / 2,
                     "the turns played are " + std::to_string(m.State().ShotsOf(0)) + ":" +
                         std::to_string(m.State().ShotsOf(1)) + At(m));
        STORM_EXPECT(m.State().Side() == (m.State().ShotNumber() - 1) % 2,
                     "side " + std::to_string(m.State().Side()) + " plays" + At(m));
        STORM_EXPECT(m.State().GoalsOf(0) >= 0 && m.State().GoalsOf(1) >= 0 &&
                         m.State().GoalsOf(0) <= m.State().ShotsOf(0) &&
                         m.State().GoalsOf(1) <= m.State().ShotsOf(1),
                     "more goals than turns: " + Score(m));
        STORM_EXPECT(m.lbl.Caption() == Score(m),
                     "the score line reads \"" + m.lbl.Caption() + "\" for " + Score(m));
        const std::string& stars = m.lbl3.Caption();
        STORM_EXPECT(stars == Stars(StarCount(stars)) && StarCount(stars) <= kMaxStars,
                     "the star label reads \"" + stars + "\"");
    }

    void CheckMatchStart() {
        auto& m = G().Match();
        const auto& M = Module1;
        ++m_track.matchesStarted;
        STORM_EXPECT(m.State().ShotNumber() == 1 && m.State().GoalsOf(0) == 0 &&
                         m.State().GoalsOf(1) == 0 && !m.State().ResultShowing(),
                     "a match begins at turn " + std::to_string(m.State().ShotNumber()) + " with " +
                         Score(m));
        const std::int32_t restLeft = m_track.matchesStarted == 1 ? 112 : 111;
        STORM_EXPECT(m.Shape2.Left() == restLeft && m.Shape2.Top() == 240,
                     "a match begins with the ball at " + std::to_string(m.Shape2.Left()) + ", " +
                         std::to_string(m.Shape2.Top()));
        if (M.TournamentMode != 0) {
            const std::int32_t tour = G().Tournament().Tour();
            const std::int32_t away = M.Schedule[static_cast<std::size_t>(tour)][1];
            STORM_EXPECT(M.FiveShotsMode && M.SideTeam[0] == 1 && M.SideTeam[1] == away,
                         "the tournament's match of tour " + std::to_string(tour) +
                             " is not the player's at home in \"5 shoots\"");
            STORM_EXPECT(M.SideBonus[0] == std::min(M.TeamBonus[1] + 3, kMaxStars) &&
                             M.SideBonus[1] == M.TeamBonus[static_cast<std::size_t>(away)] + 3,
                         "a tournament match begins with " + std::to_string(M.SideBonus[0]) +
                             " and " + std::to_string(M.SideBonus[1]) + " stars");
        } else {
            const std::int32_t choice = G().Setup().BonusChoice;
            STORM_EXPECT(M.SideBonus[0] == choice && M.SideBonus[1] == choice,
                         "a single match begins with " + std::to_string(M.SideBonus[0]) + " and " +
                             std::to_string(M.SideBonus[1]) + " stars for a choice of " +
                             std::to_string(choice));
        }
        m_track.shotNumber = m.State().ShotNumber();
        m_track.goals1 = m.State().GoalsOf(0);
        m_track.goals2 = m.State().GoalsOf(1);
        m_track.bonus = M.SideBonus;
        m_track.fiveShots = M.FiveShotsMode;
        m_track.computerSince = -1;
        m_track.bannerSince = -1;
    }

    void CheckRunningMatch() {
        auto& m = G().Match();
        const auto& M = Module1;
        const std::int64_t now = m_ep->rt.NowMs();

        STORM_EXPECT(m.State().ShotNumber() >= m_track.shotNumber &&
                         m.State().GoalsOf(0) >= m_track.goals1 &&
                         m.State().GoalsOf(1) >= m_track.goals2,
                     "the counters of a running match went back" + At(m));
        STORM_EXPECT(M.SideBonus[0] <= m_track.bonus[0] && M.SideBonus[1] <= m_track.bonus[1],
                     "a side's stars grew during a match" + At(m));
        STORM_EXPECT(M.SideBonus[0] >= 0 && M.SideBonus[1] >= 0,
                     "a side has fewer than no stars" + At(m));
        STORM_EXPECT(M.FiveShotsMode == m_track.fiveShots, "the game mode changed during a match");
        if (M.FiveShotsMode)
            STORM_EXPECT(m.State().ShotNumber() <= 11, "a \"5 shoots\" match goes on" + At(m));
        m_track.shotNumber = m.State().ShotNumber();
        m_track.goals1 = m.State().GoalsOf(0);
        m_track.goals2 = m.State().GoalsOf(1);
        m_track.bonus = M.SideBonus;

        if (m.State().ResultShowing()) {
            // The banner: the side that has just played is still named, with its stars.
            const auto shooter = static_cast<std::size_t>(1 - m.State().Side());
            STORM_EXPECT(m.Label1.Visible() && m.Timer1.Enabled(),
                         "the banner is not shown or not timed" + At(m));
            STORM_EXPECT(!m.State().ComputerTurn() && !m.Timer2.Enabled() && !m.Timer3.Enabled(),
                         "the computer plays while the banner shows" + At(m));
            STORM_EXPECT(
                m.lbl2.Caption() == M.TeamName[static_cast<std::size_t>(M.SideTeam[shooter])],
                "the banner names \"" + m.lbl2.Caption() + "\"" + At(m));
            STORM_EXPECT(m.lbl3.Caption() == Stars(M.SideBonus[shooter]),
                         "the banner shows the stars \"" + m.lbl3.Caption() + "\"" + At(m));
            if (m_track.bannerSince < 0 || m_track.bannerShot != m.State().ShotNumber()) {
                m_track.bannerSince = now;
                m_track.bannerShot = m.State().ShotNumber();
            }
            STORM_EXPECT(now - m_track.bannerSince < kBannerMs,
                         "the banner has shown for " + std::to_string(now - m_track.bannerSince) +
                             " ms" + At(m));
            m_track.computerSince = -1;
            return;
        }
        m_track.bannerSince = -1;

        // A turn is open for the side in Side.
        const auto side = static_cast<std::size_t>(m.State().Side());
        const bool computer = M.SideTeam[side] > 1;
        STORM_EXPECT(!m.Label1.Visible() && !m.Timer1.Enabled(),
                     "a banner shows while a turn is open" + At(m));
        STORM_EXPECT(m.lbl2.Caption() == M.TeamName[static_cast<std::size_t>(M.SideTeam[side])],
                     "the open turn names \"" + m.lbl2.Caption() + "\"" + At(m));
        STORM_EXPECT(M.SideBonus[side] <= kMaxStars && m.lbl3.Caption() == Stars(M.SideBonus[side]),
                     "side " + std::to_string(side) + " has " + std::to_string(M.SideBonus[side]) +
                         " stars and shows \"" + m.lbl3.Caption() + "\"" + At(m));
        STORM_EXPECT(m.State().ComputerTurn() == computer,
                     computer ? "the computer does not play its turn" + At(m)
                              : "the computer plays the player's turn" + At(m));
        const std::int32_t running = (m.Timer2.Enabled() ? 1 : 0) + (m.Timer3.Enabled() ? 1 : 0);
        STORM_EXPECT(running == (computer ? 1 : 0),
                     std::to_string(running) + " computer timers run in an open turn" + At(m));
        STORM_EXPECT(m.Line2.Visible() == m.State().ShotTaken(),
                     "the shot line does not follow the turn's kicks" + At(m));
        if (m.State().ShotNumber() > 1) {
            const platform::Rgb rim = side == 0 ? platform::kBlack : platform::kRed;
            STORM_EXPECT(m.Shape2.BorderColor() == rim,
                         "side " + std::to_string(side) + " plays a ball of the wrong rim" + At(m));
        }
        const bool over = M.FiveShotsMode
                              ? m.State().ShotNumber() > 10
                              : m.State().ShotNumber() % 2 == 1 && m.State().ShotNumber() > 10 &&
                                    m.State().GoalsOf(0) != m.State().GoalsOf(1);
        STORM_EXPECT(!over, "a turn opens after the match is over" + At(m) + ", " + Score(m));

        if (m.State().ComputerTurn()) {
            if (m_track.computerSince < 0 || m_track.computerShot != m.State().ShotNumber()) {
                m_track.computerSince = now;
                m_track.computerShot = m.State().ShotNumber();
            }
            STORM_EXPECT(now - m_track.computerSince <= kComputerTurnMs,
                         "the computer's turn has lasted " +
                             std::to_string(now - m_track.computerSince) + " ms" + At(m));
        } else {
            m_track.computerSince = -1;
        }
    }

    // Between matches the window waits hidden, reset for the next one.
    void CheckMatchAtRest() {
        auto& m = G().Match();
        STORM_EXPECT(!m.State().ResultShowing() && !m.State().ComputerTurn() &&
                         !m.Timer1.Enabled() && !m.Timer2.Enabled() && !m.Timer3.Enabled(),
                     "the hidden match window still plays");
        STORM_EXPECT(m.State().ShotNumber() == 1 && m.State().Side() == 0 &&
                         m.State().GoalsOf(0) == 0 && m.State().GoalsOf(1) == 0 &&
                         m.lbl.Caption() == "0:0 (0:0)" && !m.Line2.Visible(),
                     "the hidden match window is not reset: " + Score(m));
        STORM_EXPECT(m.Shape2.Left() == 111 && m.Shape2.Top() == 240 &&
                         m.Shape2.BorderColor() == platform::kBlack,
                     "the ball does not wait at its rest spot between matches");
    }

    void CheckTournament(Window shown) {
        auto& t = G().Tournament();
        const auto& M = Module1;
        STORM_EXPECT(M.TournamentMode == 1, "the tournament window exists outside a tournament");
        STORM_EXPECT(t.Tour() >= 0 && t.Tour() <= 5, "tour " + std::to_string(t.Tour()));
        STORM_EXPECT(t.Command1.Caption() == (t.TourPlayed() ? "End tour" : "Begin tour"),
                     "the tour button reads \"" + t.Command1.Caption() + "\"");

        // Each total is the sum of its booked cells; a pair is booked on both sides at once.
        std::int32_t bookedPairs = 0;
        for (std::size_t i = 1; i <= 6; ++i) {
            std::int32_t sum = 0;
            STORM_EXPECT(M.Standings[i][i] == -2, "team " + std::to_string(i) + "'s own cell is " +
                                                      std::to_string(M.Standings[i][i]));
            for (std::size_t j = 1; j <= 6; ++j) {
                if (j == i) continue;
                const std::int32_t cell = M.Standings[i][j];
                STORM_EXPECT(cell == -1 || (cell >= 0 && cell <= 15),
                             "cell (" + std::to_string(i) + ", " + std::to_string(j) + ") is " +
                                 std::to_string(cell));
                STORM_EXPECT((cell == -1) == (M.Standings[j][i] == -1),
                             "the pair " + std::to_string(i) + ", " + std::to_string(j) +
                                 " is booked on one side only");
                if (cell >= 0) sum += cell;
                if (cell >= 0 && j > i) ++bookedPairs;
            }
            STORM_EXPECT(M.Standings[i][0] == sum,
                         "team " + std::to_string(i) + " has " + std::to_string(M.Standings[i][0]) +
                             " points in total and " + std::to_string(sum) + " in its cells");
            STORM_EXPECT(M.TeamBonus[i] >= 0 && M.TeamBonus[i] <= kMaxStars,
                         "team " + std::to_string(i) + " keeps " + std::to_string(M.TeamBonus[i]) +
                             " stars");
        }
        const std::int32_t toursBooked = t.Tour() - (shown == Window::Match ? 1 : 0);
        STORM_EXPECT(bookedPairs == 3 * std::max(0, toursBooked),
                     std::to_string(bookedPairs) + " pairs are booked after " +
                         std::to_string(toursBooked) + " tours");

        // The tour just booked: its goals, and the player's match as the match window ended it.
        if (shown == Window::Tournament && t.TourPlayed() && m_track.tourRecorded != t.Tour()) {
            const std::int32_t tour = t.Tour();
            STORM_EXPECT(m_track.tourRecorded == tour - 1,
                         "tour " + std::to_string(tour) + " is booked after tour " +
                             std::to_string(m_track.tourRecorded));
            m_track.tourRecorded = tour;
            const auto& result = t.Result();
            const auto& teams = M.Schedule[static_cast<std::size_t>(tour)];
            for (std::size_t match = 0; match < 3; ++match) {
                const std::int32_t home = teams[2 * match], away = teams[2 * match + 1];
                const std::int32_t homeGoals = result[2 * match], awayGoals = result[2 * match + 1];
                if (match == 0) {
                    STORM_EXPECT(
                        m_track.haveLastMatch && m_track.lastTeams[0] == home &&
                            m_track.lastTeams[1] == away && m_track.lastGoals[0] == homeGoals &&
                            m_track.lastGoals[1] == awayGoals,
                        "the player's match of tour " + std::to_string(tour) + " is booked as " +
                            std::to_string(homeGoals) + ":" + std::to_string(awayGoals));
                } else {
                    STORM_EXPECT(
                        homeGoals >= 0 && homeGoals <= 5 && awayGoals >= 0 && awayGoals <= 5,
                        "a simulated match of tour " + std::to_string(tour) + " ends " +
                            std::to_string(homeGoals) + ":" + std::to_string(awayGoals));
                }
                m_track.booked[{home, away}] = {homeGoals, awayGoals};
            }
        }
        for (const auto& [pair, goals] : m_track.booked) {
            const auto home = static_cast<std::size_t>(pair.first),
                       away = static_cast<std::size_t>(pair.second);
            STORM_EXPECT(M.Standings[home][away] == Points(goals.first, goals.second) &&
                             M.Standings[away][home] == Points(goals.second, goals.first),
                         "the cells of " + std::to_string(home) + " against " +
                             std::to_string(away) + " do not follow its score " +
                             std::to_string(goals.first) + ":" + std::to_string(goals.second));
        }

        // The places: highest total first, the lower team index first among equal totals.
        if (m_track.tournamentShown) {
            std::array<std::int32_t, 7> teamAt{};
            for (std::size_t team = 1; team <= 6; ++team) {
                const std::int32_t place = M.Standings[0][team];
                if (place < 1 || place > 6 || teamAt[static_cast<std::size_t>(place)] != 0) {
                    Fail("the places are not 1..6 once each");
                    return;
                }
                teamAt[static_cast<std::size_t>(place)] = static_cast<std::int32_t>(team);
            }
            for (std::size_t place = 1; place < 6; ++place) {
                const auto a = static_cast<std::size_t>(teamAt[place]),
                           b = static_cast<std::size_t>(teamAt[place + 1]);
                STORM_EXPECT(
                    M.Standings[a][0] > M.Standings[b][0] ||
                        (M.Standings[a][0] == M.Standings[b][0] && a < b),
                    "team " + std::to_string(a) + " is placed above team " + std::to_string(b));
            }
        }
    }

    static constexpr std::int64_t kTrail = 16;

    Options m_options;
    Rng m_rng;
    Summary m_summary;
    std::unique_ptr<Episode> m_ep;
    Track m_track;
    std::int64_t m_event = 0;
    std::int64_t m_episodeEvent = 0;
    std::int64_t m_episodeStartMs = 0;
    std::string m_what;
    std::array<std::string, kTrail> m_trail;
    bool m_failed = false;
    // Owns the toolkit timers of this run, so that none outlives it.
    QObject m_timerContext;
    bool m_menuAnswerPending = false;
    std::unique_ptr<QWindow> m_otherProgram;
    Qt::MouseButtons m_buttons;
    int m_mouseTime = 1000;
};

}  // namespace

#undef STORM_EXPECT

Summary Run(const Options& options) {
    Storm storm(options);
    return storm.Run();
}

}  // namespace storm
