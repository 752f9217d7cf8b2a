#include "platform/window_placer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>

#include "platform/placement.h"

namespace platform::detail {

namespace {

using placement::Extents;
using placement::Point;

Point ToPoint(const QPoint& p) {
    return Point{p.x(), p.y()};
}
QPoint ToQPoint(const Point& p) {
    return QPoint(p.x, p.y);
}
Rect ToRect(const QRect& r) {
    return Rect{r.x(), r.y(), r.width(), r.height()};
}

Rect AvailableArea(const QWidget& window) {
    QScreen* screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? ToRect(screen->availableGeometry()) : Rect{0, 0, 1 << 20, 1 << 20};
}

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

xcb_connection_t* XConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// An X server that a Wayland compositor runs for its X clients. Its window manager may
// take a window's place only from where the window was made (weston's ignores every
// later move, and puts a window shown again where its frame last was), but others
// (mutter's, kwin's) move windows as any X11 manager does: what the game does about it
// waits until the manager has been seen to leave a window where it was (Learnt). Such a
// server names its outputs after itself; newer ones also have an extension of that name.
bool OnXwayland() {
    xcb_connection_t* c = XConnection();
    if (!c) return false;
    static xcb_connection_t* asked = nullptr;
    static bool answer = false;
    if (c == asked) return answer;
    asked = c;
    const QScreen* screen = QGuiApplication::primaryScreen();
    static constexpr char kName[] = "XWAYLAND";
    Reply<xcb_query_extension_reply_t> reply(
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof kName - 1, kName), nullptr),
        &std::free);
    answer = (screen && screen->name().startsWith(QLatin1String("XWAYLAND"))) ||
             (reply && reply->present);
    return answer;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(
        c, 0, static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Whether the window manager says the window has the _NET_WM_STATE state named.
bool HoldsState(xcb_connection_t* c, xcb_window_t window, const char* name) {
    const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    const xcb_atom_t wanted = Atom(c, name);
    if (state == XCB_ATOM_NONE || wanted == XCB_ATOM_NONE) return false;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 32),
                               nullptr),
        &std::free);
    if (!reply) return false;
    const auto* held = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(held, held + count, wanted) != held + count;
}

// Asks the window manager to take the named _NET_WM_STATE states off the window, those
// of them it holds.
void TakeBackStates(xcb_connection_t* c, xcb_window_t window,
                    std::initializer_list<const char*> names) {
    const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    if (state == XCB_ATOM_NONE) return;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 32),
                               nullptr),
        &std::free);
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    if (!reply || !geometry) return;
    const auto* held = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (const char* name : names) {
        const xcb_atom_t taken = Atom(c, name);
        if (std::find(held, held + count, taken) == held + count) continue;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = state;
        message.data.data32[0] = 0;  // remove
        message.data.data32[1] = taken;
        message.data.data32[3] = 1;  // asked by the application
        xcb_send_event(c, 0, geometry->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    xcb_flush(c);
}

// What the X server says of a window: its client area, its frame, and whether a window
// manager has taken it on (the manager sets WM_STATE when it does).
struct Framed {
    QRect client;
    QRect frame;
    bool managed = false;
};

bool HasWindowManager(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE) return false;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1),
                               nullptr),
        &std::free);
    return reply && xcb_get_property_value_length(reply.get()) >= 4;
}

// In device pixels. The frame is the client area grown by _NET_FRAME_EXTENTS where the
// window manager publishes them; else the outermost window that holds the client below
// the root (i3 publishes none), which is the frame the manager drew.
std::optional<Framed> XFramed(xcb_connection_t* c, xcb_window_t client) {
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, client), nullptr), &std::free);
    if (!geometry) return std::nullopt;
    const xcb_window_t root = geometry->root;
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, client, root, 0, 0),
                                        nullptr),
        &std::free);
    if (!origin) return std::nullopt;
    Framed result;
    result.client = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    result.frame = result.client;

    const xcb_atom_t wmState = Atom(c, "WM_STATE");
    if (wmState != XCB_ATOM_NONE) {
        Reply<xcb_get_property_reply_t> state(
            xcb_get_property_reply(c, xcb_get_property(c, 0, client, wmState, wmState, 0, 1),
                                   nullptr),
            &std::free);
        result.managed = state && xcb_get_property_value_length(state.get()) > 0;
    }
    if (!result.managed && !HasWindowManager(c, root)) result.managed = true;

    const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
    if (extents != XCB_ATOM_NONE) {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(
                c, xcb_get_property(c, 0, client, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr),
            &std::free);
        if (reply && xcb_get_property_value_length(reply.get()) == 16) {
            const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            result.frame = result.client.adjusted(-static_cast<int>(e[0]), -static_cast<int>(e[2]),
                                                  static_cast<int>(e[1]), static_cast<int>(e[3]));
            return result;
        }
    }
    xcb_window_t top = client;
    for (int depth = 0; depth < 16; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr),
                                           &std::free);
        if (!tree || tree->parent == root || tree->parent == XCB_WINDOW_NONE) break;
        top = tree->parent;
    }
    if (top != client) {
        Reply<xcb_get_geometry_reply_t> outer(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr), &std::free);
        if (outer) {
            const int border = outer->border_width;
            result.frame =
                QRect(outer->x, outer->y, outer->width + 2 * border, outer->height + 2 * border);
        }
    }
    return result;
}

QRect ToLogical(const QRect& device, qreal ratio) {
    if (ratio == 1.0) return device;
    auto scaled = [ratio](int v) { return static_cast<int>(std::lround(v / ratio)); };
    return QRect(scaled(device.x()), scaled(device.y()), scaled(device.width()),
                 scaled(device.height()));
}

// The window as the player sees it, in the toolkit's logical pixels. Where the toolkit
// speaks to no X server (the tests' offscreen platform, Wayland), its own idea of the
// frame is all there is.
Framed Measure(QWidget& window) {
    xcb_connection_t* c = XConnection();
    if (c && window.windowHandle()) {
        if (auto framed = XFramed(c, static_cast<xcb_window_t>(window.winId()))) {
            const qreal ratio = window.devicePixelRatioF();
            framed->client = ToLogical(framed->client, ratio);
            framed->frame = ToLogical(framed->frame, ratio);
            return *framed;
        }
    }
    return Framed{window.geometry(), window.frameGeometry(), true};
}

Extents ExtentsOf(const Framed& f) {
    return Extents{f.client.left() - f.frame.left(), f.client.top() - f.frame.top(),
                   f.frame.right() - f.client.right(), f.frame.bottom() - f.client.bottom()};
}

// What the window manager does to the game's windows is the same for all of them, so
// what one window taught is where the next starts.
struct Learnt {
    std::optional<Extents> extents;
    std::optional<QPoint> shift;  // where a showing put the frame, less where it was asked
    // The manager left a mapped window where it was, long after it was asked to move it:
    // from then on a window goes to a new place only as a window made anew there. Only
    // ever learnt on an Xwayland server.
    bool movesIgnored = false;
};
Learnt g_learnt;

QPointer<QWidget> g_lastShown;

enum class Rule { Centre, Keep, Beside };

// A correction the other side may undo, with the one look that waits for its next round.
struct Correction {
    placement::Tries tries;
    bool lookPending = false;
};

class Placer : public QObject {
public:
    explicit Placer(QWidget& window) : QObject(&window), m_window(window) {
        window.installEventFilter(this);
    }

    static Placer& Of(QWidget& window) {
        for (QObject* child : window.children()) {
            if (auto* placer = dynamic_cast<Placer*>(child)) return *placer;
        }
        return *new Placer(window);
    }

    void BeforeShow(Rule rule, QWidget* owner = nullptr) {
        // Made once so that the window's kind is settled before the manager first sees
        // it, and made anew for the first showing; no manager takes on a window that
        // was never mapped. Shown again, made anew at the place asked, where the manager
        // takes a place from nothing else.
        if (OnXwayland() && (!m_shownOnce || g_learnt.movesIgnored)) {
            m_window.winId();
            MakeAnew();
        }
        m_shownOnce = true;
        // A showing of the game's own is a new start for the window manager too.
        for (Correction* c : {&m_sizeTries, &m_stateTries}) c->tries.Renew();
        m_rule = rule;
        m_owner = owner;
        // The toolkit's own idea of the frame where nothing better was learnt: none yet
        // before the first showing.
        const Extents extents =
            m_extents          ? *m_extents
            : g_learnt.extents ? *g_learnt.extents
                               : ExtentsOf(Framed{m_window.geometry(), m_window.frameGeometry()});
        const Rect frame = placement::FrameSize(m_window.width(), m_window.height(), extents);
        const Point wanted = Wanted(frame.width, frame.height);
        m_wanted = ToQPoint(wanted);
        const QPoint shift = m_shift ? *m_shift : g_learnt.shift.value_or(QPoint());
        m_asked = m_wanted - shift;
        if (m_asked != m_window.pos()) m_window.move(m_asked);
        m_corrections = 0;
        m_landed = false;
        m_inPlace = false;
        m_settling = true;
        m_lastFrame = QRect();
        m_movedFrom.reset();
    }

    void AfterShow() {
        if (m_rule != Rule::Beside) g_lastShown = &m_window;
        // Only an X server has a window manager that may put a frame elsewhere; Wayland
        // lets no client place its windows.
        if (!XConnection()) {
            m_settling = false;
            return;
        }
        m_since.start();
        m_shownClock.start();
        QTimer::singleShot(60, this, [this] { Check(); });
        // A panel that starts after the game shrinks the available area under a window
        // centred in the whole screen: it is centred again while it is where the game
        // put it.
        if (QScreen* screen = m_window.screen(); screen && screen != m_watchedScreen) {
            disconnect(m_areaWatch);
            m_watchedScreen = screen;
            m_areaWatch = connect(screen, &QScreen::availableGeometryChanged, this,
                                  [this] { AreaChanged(); });
        }
    }

    void Remember() {
        if (!m_window.isVisible()) return;
        const Framed now = Measure(m_window);
        if (!now.managed) return;
        m_wanted = now.frame.topLeft();
        m_rule = Rule::Keep;
    }

    void KeepInside() {
        const Framed now = Measure(m_window);
        const Point inside = placement::Clamp(AvailableArea(m_window), ToPoint(now.frame.topLeft()),
                                              now.frame.width(), now.frame.height());
        if (ToQPoint(inside) != now.frame.topLeft()) {
            m_window.move(m_window.pos() + ToQPoint(inside) - now.frame.topLeft());
        }
    }

    void KeepSize() {
        m_fixed =
            m_window.minimumSize() == m_window.maximumSize() ? m_window.minimumSize() : QSize();
        // A message box fixes its size only as it shows: it is watched from then on.
        if (m_window.isVisible()) WatchNative();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_native && event->type() == QEvent::WindowStateChange &&
            event->spontaneous()) {
            StateReported();
            return false;
        }
        if (watched != &m_window) return false;
        switch (event->type()) {
            case QEvent::Show:
                WatchNative();
                break;
            case QEvent::Resize:
            case QEvent::WindowStateChange:
                if (m_fixed.isValid()) QTimer::singleShot(0, this, [this] { RestoreSize(); });
                break;
            case QEvent::Hide:
                // Only the game's own hiding ends the placing. A spontaneous one is the
                // window manager's iconic state, which mutter 48 gives every new window
                // until its first picture is drawn, and its frame is still to be put in
                // place then.
                if (!event->spontaneous()) m_settling = false;
                break;
            default:
                break;
        }
        return false;
    }

private:
    Point Wanted(std::int32_t width, std::int32_t height) const {
        const Rect area = AvailableArea(m_window);
        switch (m_rule) {
            case Rule::Centre:
                return placement::Centred(area, width, height);
            case Rule::Beside:
                if (m_owner && m_owner->isVisible()) {
                    return placement::Beside(area, ToRect(Measure(*m_owner).frame), width, height);
                }
                return placement::Centred(area, width, height);
            case Rule::Keep:
                break;
        }
        return placement::Clamp(area, ToPoint(m_wanted), width, height);
    }

    void Check() {
        if (!m_settling || !m_window.isVisible() || !XConnection()) return;
        if (OnXwayland() && !PlacedByCompositor()) return;
        const Framed now = Measure(m_window);
        // Before the window manager has taken the window on, the frame is not there yet;
        // a loaded machine's manager may take seconds to get to it.
        if (!now.managed) {
            if (m_shownClock.elapsed() < kManageWait) {
                QTimer::singleShot(100, this, [this] { Check(); });
            }
            return;
        }
        m_extents = ExtentsOf(now);
        g_learnt.extents = m_extents;
        // Only now is the frame's size known: the centre and the place beside the owner
        // are worked out again from it.
        const QPoint wanted = ToQPoint(Wanted(now.frame.width(), now.frame.height()));
        if (m_rule != Rule::Keep) m_wanted = wanted;
        if (!m_landed) {
            m_landed = true;
            // A window manager that puts the frame off the place asked does so by the
            // frame's own size at most (it took a frame's place for the client's, or the
            // reverse). One that put it further off placed the window itself, which tells
            // nothing of where the next request lands.
            const QPoint shift = now.frame.topLeft() - m_asked;
            if (WithinFrame(shift)) {
                m_shift = shift;
                g_learnt.shift = m_shift;
            }
            // Counted from the framing, not the showing, and spaced so that the window
            // manager has answered one request before the frame is measured for the next.
            m_since.start();
            for (int ms : {190, 440, 940, 1940}) {
                QTimer::singleShot(ms, this, [this] { Check(); });
            }
        }
        if (m_movedFrom) {
            if (now.frame.topLeft() == *m_movedFrom && m_moveClock.elapsed() < kMoveAnswerWait) {
                QTimer::singleShot(150, this, [this] { Check(); });
                return;
            }
            // Still where it was after all that time: the manager ignores moves. The
            // window is made anew from now on, and the time for its corrections counts
            // afresh: on a loaded machine the wait for the answer took most of it.
            if (now.frame.topLeft() == *m_movedFrom) {
                g_learnt.movesIgnored = true;
                m_since.start();
            }
            m_movedFrom.reset();
        }
        const QPoint error = wanted - now.frame.topLeft();
        // A fractional scale rounds device pixels to logical ones both ways.
        const int slack = m_window.devicePixelRatioF() == 1.0 ? 0 : 1;
        if (std::abs(error.x()) <= slack && std::abs(error.y()) <= slack) {
            // In place twice in a row: from now on the player moves it, not the game.
            if (m_inPlace) m_settling = false;
            m_inPlace = true;
            return;
        }
        m_inPlace = false;
        // A window manager that will not put the frame there (a tiling layout) is left
        // to it after a few tries, instead of being asked for ever.
        if (m_corrections >= kMaxCorrections || m_since.elapsed() > 3000) return;
        ++m_corrections;
        MoveFrame(wanted, now.frame.topLeft());
    }

    // Off the place asked by the frame's own size at most, as a window manager that put
    // it where asked leaves it (see the landing in Check).
    bool WithinFrame(const QPoint& shift) const {
        return m_extents && std::abs(shift.x()) <= m_extents->left + m_extents->right &&
               std::abs(shift.y()) <= m_extents->top + m_extents->bottom;
    }

    // A compositor places a frame some time after the mapping, and a loaded one may
    // leave it at the screen's origin for a while first: a frame counts as placed once
    // two looks in a row have found it in one place, and at the origin only if it was
    // asked there or stays there.
    bool PlacedByCompositor() {
        const Framed now = Measure(m_window);
        const bool unplaced = now.frame.topLeft() == QPoint(0, 0) &&
                              m_asked != now.client.topLeft() - now.frame.topLeft() &&
                              m_since.elapsed() < kOriginWait;
        if (now.managed && !unplaced && now.frame == m_lastFrame) return true;
        m_lastFrame = now.frame;
        if (m_since.elapsed() < kPlaceWait) QTimer::singleShot(150, this, [this] { Check(); });
        return false;
    }

    void MoveFrame(const QPoint& wanted, const QPoint& frame) {
        if (!g_learnt.movesIgnored) {
            m_window.move(ToQPoint(
                placement::Corrected(ToPoint(m_window.pos()), ToPoint(wanted), ToPoint(frame))));
            // Under Xwayland the next look tells whether the manager moves mapped windows
            // at all; it gets a loaded machine's time to answer.
            if (OnXwayland()) {
                m_movedFrom = frame;
                m_moveClock.start();
            }
            return;
        }
        // Shown again, made anew where it belongs: the one way to move it there. Counted
        // from where it was made, as the toolkit's idea of where a window is stands for
        // nothing under such a manager.
        QPoint shift = frame - m_asked;
        // Further off than the frame's own size, the look found the frame before the
        // compositor placed it (a loaded one leaves it at the origin for a while): what
        // the showings taught stands instead.
        if (!WithinFrame(shift)) shift = m_shift ? *m_shift : g_learnt.shift.value_or(QPoint());
        // Inside the screen whatever the look found, so that no wrong one loses the window.
        const QPoint pos = ToQPoint(placement::Clamp(
            AvailableArea(m_window), ToPoint(wanted - shift), m_window.width(), m_window.height()));
        const Rule rule = m_rule;
        const int corrections = m_corrections;
        m_window.hide();
        MakeAnew();
        m_window.move(pos);
        m_asked = pos;
        m_window.show();
        m_window.activateWindow();
        m_rule = rule;
        m_corrections = corrections;
        m_since.start();
        m_settling = true;
        m_inPlace = false;
        m_lastFrame = QRect();
        QTimer::singleShot(250, this, [this] { Check(); });
    }

    // The native window goes, and the next showing makes it at the place asked then.
    void MakeAnew() {
        QWindow* native = m_window.windowHandle();
        if (native && native->handle() && !m_window.isVisible()) native->destroy();
    }

    // Qt's own Wayland decoration draws a minimise and a maximise button whatever the
    // window's flags and size limits say, and its buttons ask the compositor directly.
    // A compositor that maximises a window must get a surface of the maximised size
    // (weston ends the client otherwise), and one may give a minimised window no way
    // back (weston has no task bar): so the fixed size yields while the window is
    // stretched and the window is asked back at once, and a minimised one is mapped again.
    void WatchNative() {
        if (!OnWayland() || !m_fixed.isValid()) return;
        QWindow* native = m_window.windowHandle();
        if (!native || native == m_native) return;
        m_native = native;
        native->installEventFilter(this);
        connect(native, &QWindow::windowStateChanged, this,
                [this](Qt::WindowState state) { StateAsked(state); });
    }

    // The request has left for the compositor, and its answer is still to come.
    void StateAsked(Qt::WindowState state) {
        if (state == Qt::WindowMaximized || state == Qt::WindowFullScreen) {
            if (m_yielded) return;
            m_yielded = true;
            m_window.setMinimumSize(0, 0);
            m_window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else if (state == Qt::WindowMinimized) {
            QTimer::singleShot(0, this, [this] { MapAgain(); });
        }
    }

    void StateReported() {
        if (!m_yielded || !m_native) return;
        const Qt::WindowStates stretched = Qt::WindowMaximized | Qt::WindowFullScreen;
        if (m_native->windowStates() & stretched) {
            // A compositor that keeps every window maximised (cage) answers each request
            // with the state again. Once the tries are spent the game stops asking and
            // goes idle, at its own size again: such a compositor shows a surface of any
            // size, and weston, which ends a client whose maximised surface is not of the
            // maximised size, takes the state back when asked and never gets here.
            const placement::Tries::Answer answer =
                TakeTry(m_stateTries, [this] { StateReported(); });
            if (answer == placement::Tries::Answer::Spent && m_window.size() != m_fixed) {
                m_window.setFixedSize(m_fixed);
            }
            if (answer != placement::Tries::Answer::Go) return;
            // Only once the compositor has applied the state can the toolkit ask it back.
            QTimer::singleShot(0, this, [this, stretched] {
                if (m_native) m_native->setWindowStates(m_native->windowStates() & ~stretched);
            });
            return;
        }
        m_stateTries.tries.Renew();
        m_yielded = false;
        m_window.setFixedSize(m_fixed);
    }

    // Whether a correction may be made now. When this round's tries are spent, look
    // runs once more as the round ends, since the last answer may have come after the
    // last try with no event left to start another.
    template <typename Look>
    placement::Tries::Answer TakeTry(Correction& correction, Look look) {
        if (!m_clock.isValid()) m_clock.start();
        const std::int64_t now = m_clock.elapsed();
        const placement::Tries::Answer answer = correction.tries.Take(now);
        if (answer == placement::Tries::Answer::NextRound) {
            if (!correction.lookPending) {
                correction.lookPending = true;
                const auto wait = static_cast<int>(correction.tries.RoundEndsAt() - now) + 100;
                QTimer::singleShot(wait, this, [this, &correction, look] {
                    correction.lookPending = false;
                    look();
                });
            }
        }
        return answer;
    }

    void MapAgain() {
        if (!m_native || !m_window.isVisible()) return;
        m_window.hide();
        m_native->setWindowStates(m_native->windowStates() & ~Qt::WindowMinimized);
        m_window.show();
        m_window.activateWindow();
    }

    void AreaChanged() {
        if (m_rule != Rule::Centre || !m_window.isVisible() || !XConnection()) return;
        const Framed now = Measure(m_window);
        if (!now.managed || (!m_settling && now.frame.topLeft() != m_wanted)) return;
        m_settling = true;
        m_inPlace = false;
        m_corrections = 0;
        m_since.start();
        for (int ms : {0, 250, 750}) {
            QTimer::singleShot(ms, this, [this] { Check(); });
        }
    }

    void RestoreSize() {
        if (!m_fixed.isValid() || !m_window.isVisible() || m_yielded) return;
        const Qt::WindowStates stretched = Qt::WindowMaximized | Qt::WindowFullScreen;
        const bool wrongState = m_window.windowState() & stretched;
        if (!wrongState && m_window.size() == m_fixed) {
            m_sizeTries.tries.Renew();
            return;
        }
        // A tiling window manager answers every request with the tile's size again.
        if (TakeTry(m_sizeTries, [this] { RestoreSize(); }) != placement::Tries::Answer::Go) return;
        if (wrongState) m_window.setWindowState(m_window.windowState() & ~stretched);
        // The toolkit may not have read the state the manager set yet, and then asks
        // nothing: the manager is asked to take the state back all the same.
        if (xcb_connection_t* c = XConnection()) UnstretchOnX(c);
        m_window.resize(m_fixed);
        // A request the manager did not heed leaves no event behind: a look again later.
        QTimer::singleShot(500, this, [this] { RestoreSize(); });
        // Back from a maximised or full-screen state, the frame goes where it was.
        m_settling = true;
        m_rule = m_rule == Rule::Centre ? Rule::Keep : m_rule;
        m_corrections = 0;
        m_inPlace = false;
        m_since.start();
        // The manager may give the frame back its old size first and its place later.
        for (int ms : {150, 400, 900, 1900}) {
            QTimer::singleShot(ms, this, [this] { Check(); });
        }
    }

    // Asks the window manager to take back the maximised and full-screen states the
    // window has on the X server, if any.
    void UnstretchOnX(xcb_connection_t* c) {
        TakeBackStates(c, static_cast<xcb_window_t>(m_window.winId()),
                       {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
                        "_NET_WM_STATE_FULLSCREEN"});
    }

    static constexpr int kMaxCorrections = 4;
    static constexpr int kPlaceWait = 5000;
    static constexpr int kOriginWait = 700;
    static constexpr int kMoveAnswerWait = 1500;
    static constexpr int kManageWait = 30000;

    QWidget& m_window;
    QPointer<QWidget> m_owner;
    Rule m_rule = Rule::Centre;
    QPoint m_wanted;
    QPoint m_asked;
    std::optional<Extents> m_extents;
    std::optional<QPoint> m_shift;
    bool m_landed = false;
    bool m_inPlace = false;
    bool m_settling = false;
    int m_corrections = 0;
    QElapsedTimer m_since;
    QElapsedTimer m_shownClock;
    QPointer<QScreen> m_watchedScreen;
    QMetaObject::Connection m_areaWatch;
    QSize m_fixed;
    QPointer<QWindow> m_native;
    bool m_yielded = false;
    QRect m_lastFrame;
    bool m_shownOnce = false;
    std::optional<QPoint> m_movedFrom;
    QElapsedTimer m_moveClock;
    QElapsedTimer m_clock;
    Correction m_sizeTries;
    Correction m_stateTries;
};

// The game window a box reports on: the active one, else the last one shown.
QWidget* Owner(const QWidget& box) {
    QWidget* active = QApplication::activeWindow();
    if (active && active != &box && active->isVisible()) return active;
    if (g_lastShown && g_lastShown->isVisible()) return g_lastShown;
    return nullptr;
}

}  // namespace

void PlaceBeforeShow(QWidget& window, bool first) {
    Placer& placer = Placer::Of(window);
    placer.BeforeShow(first ? Rule::Centre : Rule::Keep);
}

void PlaceAfterShow(QWidget& window) {
    Placer::Of(window).AfterShow();
}

void KeepInside(QWidget& window) {
    Placer::Of(window).KeepInside();
}

void RememberPlace(QWidget& window) {
    Placer::Of(window).Remember();
}

void Unroll(QWidget& window) {
    xcb_connection_t* c = XConnection();
    if (!c || !window.isVisible() || !window.windowHandle()) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (!HoldsState(c, id, "_NET_WM_STATE_SHADED")) return;
    // xfwm4 leaves the frame of a rolled-up window on screen when the window is hidden,
    // and shows the window again when the player unrolls it: it is unrolled first. The
    // manager must have done so before the hiding, or it would map the window again
    // as it unrolls it (mutter does): a short wait, bounded, and only for a window that
    // the player rolled up.
    TakeBackStates(c, id, {"_NET_WM_STATE_SHADED"});
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300 && HoldsState(c, id, "_NET_WM_STATE_SHADED")) {
        QThread::msleep(10);
    }
}

namespace {

class OwnWindow : public QObject {
public:
    explicit OwnWindow(QWidget& window) : QObject(&window), m_window(window) {
        window.installEventFilter(this);
    }
    // At the show event the native window is made and not yet mapped: what the window
    // manager reads at the mapping is set here, or as soon as the window is made, for a
    // manager that reads the window's kind before the toolkit has set it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool made = event->type() == QEvent::Show || event->type() == QEvent::WinIdChange;
        if (watched == &m_window && made && XConnection()) {
            QWindow* native = m_window.windowHandle();
            if (native && native->type() != Qt::Window) {
                native->setFlags((native->flags() & ~Qt::WindowType_Mask) | Qt::Window);
            }
        }
        return false;
    }

private:
    QWidget& m_window;
};

}  // namespace

void BelongToNoOne(QWidget& window) {
    new OwnWindow(window);
}

void KeepFixedSize(QWidget& window) {
    Placer::Of(window).KeepSize();
}

void PlaceBox(QMessageBox& box) {
    QWidget* owner = Owner(box);
    // A box with no window of its own to belong to would belong to the toolkit's hidden
    // leader window, which some window managers place and focus as they would a window
    // that is not there.
    // A manager that ignores moves (weston's under Xwayland), though, takes no place
    // from a box that belongs to a window of the client's, and puts it where it likes:
    // over the score line.
    if (!g_learnt.movesIgnored) {
        box.winId();
        if (owner && owner->windowHandle())
            box.windowHandle()->setTransientParent(owner->windowHandle());
    }
    box.adjustSize();
    Placer& placer = Placer::Of(box);
    placer.BeforeShow(Rule::Beside, owner);
    QTimer::singleShot(0, &box, [&box] {
        Placer& shown = Placer::Of(box);
        // Under the toolkit's own Wayland decoration the box has a minimise and a
        // maximise button as every window has: it comes back from them as the game's
        // windows do, at the size it fixed for itself while showing.
        shown.KeepSize();
        shown.AfterShow();
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) box.raise();
        box.activateWindow();
    });
}

}  // namespace platform::detail
