#pragma once

// A correction of a window's size or state that the window manager or compositor may
// undo as often as the game makes it, with the tries the game allows itself
// (placement::Tries) on the toolkit's clock.

#include <QElapsedTimer>
#include <QObject>

#include <functional>

#include "platform/placement.h"

namespace platform::detail {

class Correction {
public:
    // Whether to make the correction now. When this round's tries are spent, look runs
    // once more as the round ends, since the last answer may have come after the last
    // try with no event left to start another.
    placement::Tries::Answer Take(QObject& context, std::function<void()> look);
    // The correction held, or the window shows anew.
    void Renew() { m_tries.Renew(); }

private:
    placement::Tries m_tries;
    bool m_lookPending = false;
    QElapsedTimer m_clock;
};

}  // namespace platform::detail
