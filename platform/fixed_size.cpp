#include "platform/fixed_size.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "platform/attached.h"
#include "platform/frame_placer.h"
#include "platform/x11.h"

namespace platform::detail {

FixedSize::FixedSize(QWidget& window) : QObject(&window), m_window(window) {
    window.installEventFilter(this);
}

FixedSize& FixedSize::Of(QWidget& window) {
    return Attached<FixedSize>(window);
}

void FixedSize::Keep() {
    m_fixed = m_window.minimumSize() == m_window.maximumSize() ? m_window.minimumSize() : QSize();
}

void FixedSize::Yield() {
    if (m_yielded) return;
    m_yielded = true;
    m_window.setMinimumSize(0, 0);
    m_window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void FixedSize::TakeBack() {
    m_yielded = false;
    m_window.setFixedSize(m_fixed);
}

void FixedSize::HoldWhileYielded() {
    if (m_window.size() != m_fixed) m_window.setFixedSize(m_fixed);
}

bool FixedSize::eventFilter(QObject* watched, QEvent* event) {
    const bool changed =
        event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange;
    if (watched == &m_window && changed && m_fixed.isValid()) {
        QTimer::singleShot(0, this, [this] { Restore(); });
    }
    return false;
}

void FixedSize::Restore() {
    if (!m_fixed.isValid() || !m_window.isVisible() || m_yielded) return;
    const Qt::WindowStates stretched = Qt::WindowMaximized | Qt::WindowFullScreen;
    const bool wrongState = m_window.windowState() & stretched;
    if (!wrongState && m_window.size() == m_fixed) {
        m_tries.Renew();
        return;
    }
    if (m_tries.Take(*this, [this] { Restore(); }) != placement::Tries::Answer::Go) return;
    if (wrongState) m_window.setWindowState(m_window.windowState() & ~stretched);
    // The toolkit may not have read the state the manager set yet, and then asks nothing:
    // the manager is asked to take the state back all the same.
    if (xcb_connection_t* c = x11::Connection()) {
        x11::TakeBackStates(c, static_cast<xcb_window_t>(m_window.winId()),
                            {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
                             "_NET_WM_STATE_FULLSCREEN"});
    }
    m_window.resize(m_fixed);
    // A request the manager did not heed leaves no event behind: a look again later.
    QTimer::singleShot(500, this, [this] { Restore(); });
    FramePlacer::Of(m_window).BackFromStretched();
}

}  // namespace platform::detail
