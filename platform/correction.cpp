/*
 * Puts the allowed tries on a clock that the first call starts, and books at most one further look
 * at a time.
 */
#include "platform/correction.h"

#include <QTimer>

#include <cstdint>
#include <utility>

namespace platform::detail {

placement::Tries::Answer Correction::Take(QObject& context, std::function<void()> look) {
    if (!m_clock.isValid()) m_clock.start();
    const std::int64_t now = m_clock.elapsed();
    const placement::Tries::Answer answer = m_tries.Take(now);
    if (answer == placement::Tries::Answer::NextRound && !m_lookPending) {
        m_lookPending = true;
        const auto wait = static_cast<int>(m_tries.RoundEndsAt() - now) + 100;
        // The callback uses this object, so context must not outlive it; destroying context
        // cancels the look.
        QTimer::singleShot(wait, &context, [this, look = std::move(look)] {
            m_lookPending = false;
            look();
        });
    }
    return answer;
}

}  // namespace platform::detail
