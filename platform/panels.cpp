#include "platform/panels.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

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
        auto* x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection()) return;
        xcb_connection_t* connection = x11->connection();
        static constexpr std::array<const char*, 3> kNames = {
            "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
        std::array<xcb_intern_atom_cookie_t, kNames.size()> cookies{};
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            cookies[i] = xcb_intern_atom(
                connection, 0,
                static_cast<std::uint16_t>(std::char_traits<char>::length(kNames[i])), kNames[i]);
        }
        std::array<xcb_atom_t, kNames.size()> atoms{};
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
            atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
            std::free(reply);
        }
        if (atoms[0] == XCB_ATOM_NONE) return;
        const auto window = static_cast<xcb_window_t>(m_window.winId());
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, atoms[0], XCB_ATOM_ATOM, 32,
                            2, &atoms[1]);
        xcb_flush(connection);
    }

    QWidget& m_window;
};

}  // namespace

void KeepOffPanels(QWidget& window) {
    window.installEventFilter(new PanelFilter(window));
}

}  // namespace platform::detail
