#pragma once

// Qt's own Wayland decoration (drawn where the compositor draws none: weston, mutter,
// cage, labwc) has a minimise and a maximise button whatever the window's flags and size
// limits say, and its buttons ask the compositor directly. A compositor that maximises a
// window must get a surface of the maximised size (weston ends the client otherwise),
// and one may give a minimised window no way back (weston and mutter have no task bar
// there): so the fixed size yields while the window is stretched and the window is asked
// back at once, and a minimised one is mapped again. Delete this file when the toolkit's
// decoration heeds the window's flags.

#include <QObject>
#include <QPointer>
#include <QWindow>

#include "platform/correction.h"

class QWidget;

namespace platform::detail {

class DecorationButtons : public QObject {
public:
    explicit DecorationButtons(QWidget& window);
    static DecorationButtons& Of(QWidget& window);

    // Watches the shown window's native window, on Wayland and for a fixed size only.
    void Watch();
    void Renew() { m_tries.Renew(); }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StateAsked(Qt::WindowState state);
    void StateReported();
    void MapAgain();

    QWidget& m_window;
    QPointer<QWindow> m_native;
    Correction m_tries;
};

}  // namespace platform::detail
