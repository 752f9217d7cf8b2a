#include "platform/window_placer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/attached.h"
#include "platform/fixed_size.h"
#include "platform/frame_placer.h"
#include "platform/wayland_decoration.h"
#include "platform/x11.h"
#include "platform/xwayland_remake.h"

namespace platform::detail {

namespace {

// A showing of the game's own is a new start for the window manager too: every try at
// a correction is there again.
void RenewCorrections(QWidget& window) {
    if (auto* size = FindAttached<FixedSize>(window)) size->Renew();
    if (auto* buttons = FindAttached<DecorationButtons>(window)) buttons->Renew();
}

// At the show event the native window is made and not yet mapped: what the window
// manager reads at the mapping is set here, or as soon as the window is made, for a
// manager that reads the window's kind before the toolkit has set it.
class TopLevelKind : public QObject {
public:
    explicit TopLevelKind(QWidget& window) : QObject(&window), m_window(window) {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool made = event->type() == QEvent::Show || event->type() == QEvent::WinIdChange;
        if (watched == &m_window && made && x11::Connection()) {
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

// The game window a box reports on: the active one, else the last one shown.
QWidget* Owner(const QWidget& box) {
    QWidget* active = QApplication::activeWindow();
    if (active && active != &box && active->isVisible()) return active;
    return LastShown();
}

}  // namespace

void PlaceBeforeShow(QWidget& window, bool first) {
    RenewCorrections(window);
    FramePlacer::Of(window).BeforeShow(first ? Rule::Centre : Rule::WherePlayerLeft);
}

void PlaceAfterShow(QWidget& window) {
    FramePlacer::Of(window).AfterShow();
}

void KeepInside(QWidget& window) {
    FramePlacer::Of(window).KeepInside();
}

void RememberPlace(QWidget& window) {
    FramePlacer::Of(window).Remember();
}

void Unroll(QWidget& window) {
    xcb_connection_t* c = x11::Connection();
    if (!c || !window.isVisible() || !window.windowHandle()) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (!x11::HoldsState(c, id, "_NET_WM_STATE_SHADED")) return;
    // xfwm4 leaves the frame of a rolled-up window on screen when the window is hidden,
    // and shows the window again when the player unrolls it: it is unrolled first. The
    // manager must have done so before the hiding, or it would map the window again as
    // it unrolls it (mutter does): a short wait, bounded, and only for a window that the
    // player rolled up.
    x11::TakeBackStates(c, id, {"_NET_WM_STATE_SHADED"});
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300 && x11::HoldsState(c, id, "_NET_WM_STATE_SHADED")) {
        QThread::msleep(10);
    }
}

void ShowAsTopLevel(QWidget& window) {
    new TopLevelKind(window);
}

void KeepFixedSize(QWidget& window) {
    FixedSize::Of(window).Keep();
    DecorationButtons::Of(window);
}

void PlaceBox(QMessageBox& box) {
    QWidget* owner = Owner(box);
    // A box with no window of its own to belong to would belong to the toolkit's hidden
    // leader window, which some window managers place and focus as they would a window
    // that is not there. A manager that ignores moves (weston's under Xwayland), though,
    // takes no place from a box that belongs to a window of the client's, and puts it
    // where it likes: over the score line.
    if (!xwayland::MovesIgnored()) {
        box.winId();
        if (owner && owner->windowHandle())
            box.windowHandle()->setTransientParent(owner->windowHandle());
    }
    box.adjustSize();
    RenewCorrections(box);
    FramePlacer::Of(box).BeforeShow(Rule::BesideOwner, owner);
    QTimer::singleShot(0, &box, [&box] {
        // Under the toolkit's own Wayland decoration the box has a minimise and a
        // maximise button as every window has: it comes back from them as the game's
        // windows do, at the size it fixed for itself while showing.
        FixedSize::Of(box).Keep();
        DecorationButtons::Of(box).Watch();
        FramePlacer::Of(box).AfterShow();
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) box.raise();
        box.activateWindow();
    });
}

}  // namespace platform::detail
