#pragma once

// Gives a fixed-size window its size back whenever a window manager changes it, and
// takes back the maximised and full-screen states on X11. A tiling manager answers
// every request with the tile's size again: the tries are bounded (Correction), and
// the window keeps what the manager insists on.

#include <QObject>
#include <QSize>

#include "platform/correction.h"

class QWidget;

namespace platform::detail {

class FixedSize : public QObject {
public:
    explicit FixedSize(QWidget& window);
    static FixedSize& Of(QWidget& window);

    // Takes the window's size limits as its fixed size, if they fix one.
    void Keep();
    bool Kept() const { return m_fixed.isValid(); }
    // While a compositor holds the window stretched, the fixed size yields, since a
    // maximised surface must have the maximised size (weston ends a client otherwise).
    void Yield();
    bool Yielded() const { return m_yielded; }
    // The window at its fixed size again, and no longer yielding.
    void TakeBack();
    // At its fixed size while the compositor still holds it stretched: for one that
    // insists, and shows a surface of any size.
    void HoldWhileYielded();
    void Renew() { m_tries.Renew(); }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Restore();

    QWidget& m_window;
    QSize m_fixed;
    bool m_yielded = false;
    Correction m_tries;
};

}  // namespace platform::detail
