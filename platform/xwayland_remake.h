#pragma once

// weston's Xwayland window manager (weston 10 and 14) takes a window's place only from
// where the window was made: it ignores every later move, and puts a window shown again
// where its frame last was. mutter's and kwin's Xwayland managers move windows as any
// X11 manager does. So what the game does about it waits until the manager has been
// seen to leave a window where it was asked to move it; from then on a window goes to a
// new place only as a window made anew there. Delete this file with the last such
// manager.

#include <QElapsedTimer>
#include <QPoint>

#include <optional>

class QWidget;

namespace platform::detail::xwayland {

// Whether this server's manager has been seen to ignore moves. Only ever learnt on an
// Xwayland server.
bool MovesIgnored();

// Before a showing: the native window is made once, so that the window's kind is settled
// before the manager first sees it, and made anew for the first showing (no manager
// takes on a window that was never mapped); shown again, made anew at the place asked,
// once moves are known to be ignored.
void BeforeShow(QWidget& window, bool firstShowing);

// Hidden, made anew at the point, and shown again with the focus: the one way to move a
// window under such a manager.
void RemakeAt(QWidget& window, QPoint at);

// The look after a move tells whether the manager moves mapped windows at all; it gets
// a loaded machine's time to answer.
class MoveWatch {
public:
    enum class Verdict {
        NothingAsked,
        Waiting,  // still where it was: the answer may be on its way
        Moved,
        Ignored,  // still there after all that time: learnt for every window
    };
    void Moved(QPoint from);
    Verdict Look(QPoint frame);
    void Reset() { m_from.reset(); }

private:
    static constexpr int kAnswerWaitMs = 1500;
    std::optional<QPoint> m_from;
    QElapsedTimer m_clock;
};

}  // namespace platform::detail::xwayland
