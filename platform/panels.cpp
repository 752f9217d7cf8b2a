#include "platform/panels.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "platform/x11.h"

namespace platform::detail {

namespace {

// Qt has no call for these two states. The toolkit merges what it finds in
// _NET_WM_STATE into its own states when it maps a window, so they are written on the
// native window after it is made and before it is mapped: at the show event.
class PanelFilter : public QObject {
public:
    explicit PanelFilter(QWidget& window) : QObject(&window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::Show) Mark();
        return false;
    }

private:
    void Mark() {
        xcb_connection_t* c = x11::Connection();
        if (!c) return;
        x11::AddStatesBeforeMapping(c, static_cast<xcb_window_t>(m_window.winId()),
                                    {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    }

    QWidget& m_window;
};

}  // namespace

void KeepOffPanels(QWidget& window) {
    window.installEventFilter(new PanelFilter(window));
}

}  // namespace platform::detail
