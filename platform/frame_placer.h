#pragma once

// Puts a window's frame where the game wants it, on any X11 window manager: some take a
// position for the client area instead of the frame, some publish no frame extents, some
// place a window themselves first. The frame is measured once the manager has framed
// it, and moved back by the error a few times at most. Wayland lets no client place its
// windows: there this does nothing after the showing.

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScreen>

#include <initializer_list>
#include <optional>

#include "platform/placement.h"
#include "platform/xwayland_remake.h"

class QWidget;

namespace platform::detail {

enum class Rule {
    Centre,           // in the available area: a window's first showing
    WherePlayerLeft,  // where its frame was when it was hidden
    BesideOwner,      // a box, beside the window it reports on
};

class FramePlacer : public QObject {
public:
    explicit FramePlacer(QWidget& window);
    static FramePlacer& Of(QWidget& window);

    void BeforeShow(Rule rule, QWidget* owner = nullptr);
    void AfterShow();
    // Before a hiding: where the frame is now, for the next showing.
    void Remember();
    // A window shown already: moved back inside the available area if it strayed.
    void KeepInside();
    // Back from a maximised or full-screen state: the frame goes where it was. The
    // manager may give the frame back its old size first and its place later.
    void BackFromStretched();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    placement::Point Wanted(std::int32_t width, std::int32_t height) const;
    void Check();
    bool PlacedByCompositor();
    void MoveFrame(const QPoint& wanted, const QPoint& frame);
    void AreaChanged();
    // Corrections start afresh, with a look at each of the times after now.
    void Resettle(std::initializer_list<int> looksMs);

    static constexpr int kPlaceWaitMs = 5000;
    static constexpr int kOriginWaitMs = 700;
    static constexpr int kManageWaitMs = 30000;

    QWidget& m_window;
    QPointer<QWidget> m_owner;
    Rule m_rule = Rule::Centre;
    QPoint m_wanted;
    QPoint m_asked;
    std::optional<placement::Extents> m_extents;
    std::optional<QPoint> m_shift;
    bool m_shownOnce = false;
    bool m_landed = false;
    bool m_inPlace = false;
    bool m_settling = false;
    int m_corrections = 0;
    QElapsedTimer m_since;
    QElapsedTimer m_shownClock;
    QRect m_lastFrame;
    xwayland::MoveWatch m_moveWatch;
    QPointer<QScreen> m_watchedScreen;
    QMetaObject::Connection m_areaWatch;
};

// The game window that was shown last, not a box: what a box reports on when no window
// of the game is active.
QWidget* LastShown();

}  // namespace platform::detail
