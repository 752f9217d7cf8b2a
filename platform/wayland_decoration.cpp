#include "platform/wayland_decoration.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include "platform/attached.h"
#include "platform/fixed_size.h"

namespace platform::detail {

DecorationButtons::DecorationButtons(QWidget& window) : QObject(&window), m_window(window) {
    window.installEventFilter(this);
}

DecorationButtons& DecorationButtons::Of(QWidget& window) {
    return Attached<DecorationButtons>(window);
}

void DecorationButtons::Watch() {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
    if (!FixedSize::Of(m_window).Kept()) return;
    QWindow* native = m_window.windowHandle();
    if (!native || native == m_native) return;
    m_native = native;
    native->installEventFilter(this);
    connect(native, &QWindow::windowStateChanged, this,
            [this](Qt::WindowState state) { StateAsked(state); });
}

bool DecorationButtons::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::Show) Watch();
    if (watched == m_native && event->type() == QEvent::WindowStateChange && event->spontaneous()) {
        StateReported();
    }
    return false;
}

// The request has left for the compositor, and its answer is still to come.
void DecorationButtons::StateAsked(Qt::WindowState state) {
    if (state == Qt::WindowMaximized || state == Qt::WindowFullScreen) {
        FixedSize::Of(m_window).Yield();
    } else if (state == Qt::WindowMinimized) {
        QTimer::singleShot(0, this, [this] { MapAgain(); });
    }
}

void DecorationButtons::StateReported() {
    FixedSize& size = FixedSize::Of(m_window);
    if (!size.Yielded() || !m_native) return;
    const Qt::WindowStates stretched = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (!(m_native->windowStates() & stretched)) {
        m_tries.Renew();
        size.TakeBack();
        return;
    }
    // A compositor that keeps every window maximised (cage) answers each request with the
    // state again. Once the tries are spent the game stops asking and goes idle, at its
    // own size again: such a compositor shows a surface of any size, and weston, which
    // ends a client whose maximised surface is not of the maximised size, takes the state
    // back when asked and never gets here.
    const placement::Tries::Answer answer = m_tries.Take(*this, [this] { StateReported(); });
    if (answer == placement::Tries::Answer::Spent) size.HoldWhileYielded();
    if (answer != placement::Tries::Answer::Go) return;
    // Only once the compositor has applied the state can the toolkit ask it back.
    QTimer::singleShot(0, this, [this, stretched] {
        if (m_native) m_native->setWindowStates(m_native->windowStates() & ~stretched);
    });
}

void DecorationButtons::MapAgain() {
    if (!m_native || !m_window.isVisible()) return;
    m_window.hide();
    m_native->setWindowStates(m_native->windowStates() & ~Qt::WindowMinimized);
    m_window.show();
    m_window.activateWindow();
}

}  // namespace platform::detail
