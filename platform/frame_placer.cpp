#include "platform/frame_placer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdlib>

#include "platform/attached.h"
#include "platform/x11.h"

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

QRect ToLogical(const QRect& device, qreal ratio) {
    if (ratio == 1.0) return device;
    auto scaled = [ratio](int v) { return static_cast<int>(std::lround(v / ratio)); };
    return QRect(scaled(device.x()), scaled(device.y()), scaled(device.width()),
                 scaled(device.height()));
}

// The window as the player sees it, in the toolkit's logical pixels. Where the toolkit
// speaks to no X server (the tests' offscreen platform, Wayland), its own idea of the
// frame is all there is.
x11::FrameMeasure Measure(QWidget& window) {
    xcb_connection_t* c = x11::Connection();
    if (c && window.windowHandle()) {
        if (auto framed = x11::MeasureFrame(c, static_cast<xcb_window_t>(window.winId()))) {
            const qreal ratio = window.devicePixelRatioF();
            framed->client = ToLogical(framed->client, ratio);
            framed->frame = ToLogical(framed->frame, ratio);
            return *framed;
        }
    }
    return x11::FrameMeasure{window.geometry(), window.frameGeometry(), true};
}

Extents ExtentsOf(const x11::FrameMeasure& f) {
    return Extents{f.client.left() - f.frame.left(), f.client.top() - f.frame.top(),
                   f.frame.right() - f.client.right(), f.frame.bottom() - f.client.bottom()};
}

// What the window manager does to the game's windows is the same for all of them, so
// what one window taught is where the next starts.
struct ManagerHabits {
    std::optional<Extents> extents;
    std::optional<QPoint> shift;  // where a showing put the frame, less where it was asked
};
ManagerHabits g_habits;

QPointer<QWidget> g_lastShown;

}  // namespace

QWidget* LastShown() {
    return g_lastShown && g_lastShown->isVisible() ? g_lastShown.data() : nullptr;
}

FramePlacer::FramePlacer(QWidget& window) : QObject(&window), m_window(window) {
    window.installEventFilter(this);
}

FramePlacer& FramePlacer::Of(QWidget& window) {
    return Attached<FramePlacer>(window);
}

void FramePlacer::BeforeShow(Rule rule, QWidget* owner) {
    xwayland::BeforeShow(m_window, !m_shownOnce);
    m_shownOnce = true;
    m_rule = rule;
    m_owner = owner;
    // The toolkit's own idea of the frame where nothing better was learnt: none yet
    // before the first showing.
    const Extents extents = m_extents ? *m_extents
                            : g_habits.extents
                                ? *g_habits.extents
                                : ExtentsOf({m_window.geometry(), m_window.frameGeometry(), false});
    const Rect frame = placement::FrameSize(m_window.width(), m_window.height(), extents);
    m_wanted = ToQPoint(Wanted(frame.width, frame.height));
    const QPoint shift = m_shift ? *m_shift : g_habits.shift.value_or(QPoint());
    m_asked = m_wanted - shift;
    if (m_asked != m_window.pos()) m_window.move(m_asked);
    m_corrections = 0;
    m_landed = false;
    m_inPlace = false;
    m_settling = true;
    m_lastFrame = QRect();
    m_moveWatch.Reset();
}

void FramePlacer::AfterShow() {
    if (m_rule != Rule::BesideOwner) g_lastShown = &m_window;
    // Only an X server has a window manager that may put a frame elsewhere.
    if (!x11::Connection()) {
        m_settling = false;
        return;
    }
    m_since.start();
    m_shownClock.start();
    QTimer::singleShot(60, this, [this] { Check(); });
    // A panel that starts after the game shrinks the available area under a window
    // centred in the whole screen: it is centred again while it is where the game put it.
    if (QScreen* screen = m_window.screen(); screen && screen != m_watchedScreen) {
        disconnect(m_areaWatch);
        m_watchedScreen = screen;
        m_areaWatch =
            connect(screen, &QScreen::availableGeometryChanged, this, [this] { AreaChanged(); });
    }
}

void FramePlacer::Remember() {
    if (!m_window.isVisible()) return;
    const x11::FrameMeasure now = Measure(m_window);
    if (!now.managed) return;
    m_wanted = now.frame.topLeft();
    m_rule = Rule::WherePlayerLeft;
}

void FramePlacer::KeepInside() {
    const x11::FrameMeasure now = Measure(m_window);
    const Point inside = placement::Clamp(AvailableArea(m_window), ToPoint(now.frame.topLeft()),
                                          now.frame.width(), now.frame.height());
    if (ToQPoint(inside) != now.frame.topLeft()) {
        m_window.move(m_window.pos() + ToQPoint(inside) - now.frame.topLeft());
    }
}

void FramePlacer::BackFromStretched() {
    if (m_rule == Rule::Centre) m_rule = Rule::WherePlayerLeft;
    Resettle({150, 400, 900, 1900});
}

bool FramePlacer::eventFilter(QObject* watched, QEvent* event) {
    // Only the game's own hiding ends the placing. A spontaneous one is the window
    // manager's iconic state, which mutter 48 gives every new window until its first
    // picture is drawn, and its frame is still to be put in place then.
    if (watched == &m_window && event->type() == QEvent::Hide && !event->spontaneous()) {
        m_settling = false;
    }
    return false;
}

Point FramePlacer::Wanted(std::int32_t width, std::int32_t height) const {
    const Rect area = AvailableArea(m_window);
    switch (m_rule) {
        case Rule::Centre:
            return placement::Centred(area, width, height);
        case Rule::BesideOwner:
            if (m_owner && m_owner->isVisible()) {
                return placement::Beside(area, ToRect(Measure(*m_owner).frame), width, height);
            }
            return placement::Centred(area, width, height);
        case Rule::WherePlayerLeft:
            break;
    }
    return placement::Clamp(area, ToPoint(m_wanted), width, height);
}

void FramePlacer::Check() {
    if (!m_settling || !m_window.isVisible() || !x11::Connection()) return;
    if (x11::OnXwayland() && !PlacedByCompositor()) return;
    const x11::FrameMeasure now = Measure(m_window);
    // Before the window manager has taken the window on, the frame is not there yet; a
    // loaded machine's manager may take seconds to get to it.
    if (!now.managed) {
        if (m_shownClock.elapsed() < kManageWaitMs) {
            QTimer::singleShot(100, this, [this] { Check(); });
        }
        return;
    }
    m_extents = ExtentsOf(now);
    g_habits.extents = m_extents;
    // Only now is the frame's size known: the centre and the place beside the owner are
    // worked out again from it.
    const QPoint wanted = ToQPoint(Wanted(now.frame.width(), now.frame.height()));
    if (m_rule != Rule::WherePlayerLeft) m_wanted = wanted;
    if (!m_landed) {
        m_landed = true;
        if (auto shift = placement::LearntShift(ToPoint(m_asked), ToPoint(now.frame.topLeft()),
                                                *m_extents)) {
            m_shift = ToQPoint(*shift);
            g_habits.shift = m_shift;
        }
        // Counted from the framing, not the showing, and spaced so that the window
        // manager has answered one request before the frame is measured for the next.
        m_since.start();
        for (int ms : {190, 440, 940, 1940}) {
            QTimer::singleShot(ms, this, [this] { Check(); });
        }
    }
    switch (m_moveWatch.Look(now.frame.topLeft())) {
        case xwayland::MoveWatch::Verdict::Waiting:
            QTimer::singleShot(150, this, [this] { Check(); });
            return;
        case xwayland::MoveWatch::Verdict::Ignored:
            // The time for the corrections counts afresh: on a loaded machine the wait
            // for the answer took most of it.
            m_since.start();
            break;
        case xwayland::MoveWatch::Verdict::NothingAsked:
        case xwayland::MoveWatch::Verdict::Moved:
            break;
    }
    placement::Look look;
    look.wanted = ToPoint(wanted);
    look.frame = ToPoint(now.frame.topLeft());
    look.slack = m_window.devicePixelRatioF() == 1.0 ? 0 : 1;
    look.inPlaceBefore = m_inPlace;
    look.corrections = m_corrections;
    look.correctingMs = m_since.elapsed();
    switch (placement::NextStep(look)) {
        case placement::Step::Settled:
            m_settling = false;
            return;
        case placement::Step::LookAgain:
            m_inPlace = true;
            return;
        case placement::Step::LeaveIt:
            m_inPlace = false;
            return;
        case placement::Step::Correct:
            m_inPlace = false;
            ++m_corrections;
            MoveFrame(wanted, now.frame.topLeft());
            return;
    }
}

// A compositor places a frame some time after the mapping, and a loaded one may leave it
// at the screen's origin for a while first: a frame counts as placed once two looks in a
// row have found it in one place, and at the origin only if it was asked there or stays
// there.
bool FramePlacer::PlacedByCompositor() {
    const x11::FrameMeasure now = Measure(m_window);
    const bool unplaced = now.frame.topLeft() == QPoint(0, 0) &&
                          m_asked != now.client.topLeft() - now.frame.topLeft() &&
                          m_since.elapsed() < kOriginWaitMs;
    if (now.managed && !unplaced && now.frame == m_lastFrame) return true;
    m_lastFrame = now.frame;
    if (m_since.elapsed() < kPlaceWaitMs) QTimer::singleShot(150, this, [this] { Check(); });
    return false;
}

void FramePlacer::MoveFrame(const QPoint& wanted, const QPoint& frame) {
    if (!xwayland::MovesIgnored()) {
        m_window.move(ToQPoint(
            placement::Corrected(ToPoint(m_window.pos()), ToPoint(wanted), ToPoint(frame))));
        m_moveWatch.Moved(frame);
        return;
    }
    // Made anew where it belongs, counted from where it was made, as the toolkit's idea of
    // where a window is stands for nothing under such a manager. Further off than the
    // frame's own size, the look found the frame before the compositor placed it (a loaded
    // one leaves it at the origin for a while): what the showings taught stands instead.
    const auto learnt =
        placement::LearntShift(ToPoint(m_asked), ToPoint(frame), m_extents.value_or(Extents{}));
    const QPoint shift = learnt    ? ToQPoint(*learnt)
                         : m_shift ? *m_shift
                                   : g_habits.shift.value_or(QPoint());
    // Inside the screen whatever the look found, so that no wrong one loses the window.
    const QPoint at = ToQPoint(placement::Clamp(AvailableArea(m_window), ToPoint(wanted - shift),
                                                m_window.width(), m_window.height()));
    const Rule rule = m_rule;
    const int corrections = m_corrections;
    xwayland::RemakeAt(m_window, at);
    m_asked = at;
    m_rule = rule;
    m_corrections = corrections;
    m_since.start();
    m_settling = true;
    m_inPlace = false;
    m_lastFrame = QRect();
    QTimer::singleShot(250, this, [this] { Check(); });
}

void FramePlacer::AreaChanged() {
    if (m_rule != Rule::Centre || !m_window.isVisible() || !x11::Connection()) return;
    const x11::FrameMeasure now = Measure(m_window);
    if (!now.managed || (!m_settling && now.frame.topLeft() != m_wanted)) return;
    Resettle({0, 250, 750});
}

void FramePlacer::Resettle(std::initializer_list<int> looksMs) {
    m_settling = true;
    m_inPlace = false;
    m_corrections = 0;
    m_since.start();
    for (int ms : looksMs) {
        QTimer::singleShot(ms, this, [this] { Check(); });
    }
}

}  // namespace platform::detail
