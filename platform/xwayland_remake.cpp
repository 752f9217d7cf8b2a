/*
 * Moves windows by making them anew where the manager ignores moves. Look sets one flag for the
 * whole process, never cleared, and BeforeShow then remakes windows at later showings too.
 */
#include "platform/xwayland_remake.h"

#include <QWidget>
#include <QWindow>

#include "platform/x11.h"

namespace platform::detail::xwayland {

namespace {

bool g_movesIgnored = false;

// The native window goes, and the next showing makes it at the place asked then.
void RemakeNative(QWidget& window) {
    QWindow* native = window.windowHandle();
    if (native && native->handle() && !window.isVisible()) native->destroy();
}

}  // namespace

bool MovesIgnored() {
    return g_movesIgnored;
}

void BeforeShow(QWidget& window, bool firstShowing) {
    if (!x11::OnXwayland() || (!firstShowing && !g_movesIgnored)) return;
    // Asking for the id forces the native window into being, so there is one to destroy.
    window.winId();
    RemakeNative(window);
}

void RemakeAt(QWidget& window, QPoint at) {
    // Hiding comes first because RemakeNative leaves a visible window alone.
    window.hide();
    RemakeNative(window);
    window.move(at);
    window.show();
    window.activateWindow();
}

void MoveWatch::Moved(QPoint from) {
    if (!x11::OnXwayland()) return;
    m_from = from;
    m_clock.start();
}

MoveWatch::Verdict MoveWatch::Look(QPoint frame) {
    if (!m_from) return Verdict::NothingAsked;
    // Any change of position ends the wait at once; an unchanged one counts as ignored from 1500
    // ms on.
    if (frame == *m_from && m_clock.elapsed() < kAnswerWaitMs) return Verdict::Waiting;
    const bool ignored = frame == *m_from;
    m_from.reset();
    if (!ignored) return Verdict::Moved;
    g_movesIgnored = true;
    return Verdict::Ignored;
}

}  // namespace platform::detail::xwayland
