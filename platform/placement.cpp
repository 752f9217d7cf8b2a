/*
 * Works out, on plain numbers, where a window's frame should go and whether to keep correcting it.
 * Centred and Beside both pass their results through Clamp; after the frame lands, NextStep judges
 * the look, and Corrected supplies the request that Step::Correct calls for. Only Tries carries
 * state from call to call.
 */
#include "platform/placement.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace platform::placement {

Rect FrameSize(std::int32_t clientWidth, std::int32_t clientHeight, const Extents& extents) {
    return Rect{0, 0, clientWidth + extents.left + extents.right,
                clientHeight + extents.top + extents.bottom};
}

Point Clamp(const Rect& area, Point topLeft, std::int32_t width, std::int32_t height) {
    const std::int32_t right = area.left + area.width;
    const std::int32_t bottom = area.top + area.height;
    // The outer max wins when the frame is too large: width 1000 in an area from 0 to 800 gives
    // min(x, -200), then 0.
    topLeft.x = std::max(area.left, std::min(topLeft.x, right - width));
    topLeft.y = std::max(area.top, std::min(topLeft.y, bottom - height));
    return topLeft;
}

Point Centred(const Rect& area, std::int32_t width, std::int32_t height) {
    // Integer halves truncate, as the toolkit's own centring does: an odd leftover
    // pixel goes to the right and the bottom.
    const Point centre{area.left + area.width / 2 - width / 2,
                       area.top + area.height / 2 - height / 2};
    return Clamp(area, centre, width, height);
}

namespace {

std::int64_t Overlap(const Rect& a, const Rect& b) {
    const std::int64_t w = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
    const std::int64_t h = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
    // Both tests are needed: two negative spans would multiply to a positive area.
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

Point Beside(const Rect& area, const Rect& owner, std::int32_t width, std::int32_t height) {
    const std::array<Point, 4> tries = {
        Point{owner.left + owner.width, owner.top},
        Point{owner.left - width, owner.top},
        Point{owner.left, owner.top + owner.height},
        Point{owner.left, owner.top - height},
    };
    Point best{};
    std::int64_t bestCover = -1;
    for (const Point& wanted : tries) {
        // Clamping can push the box back over the owner, so the cover is measured afterwards. On a
        // tie the earlier side stays.
        const Point at = Clamp(area, wanted, width, height);
        const std::int64_t cover = Overlap(Rect{at.x, at.y, width, height}, owner);
        if (cover == 0) return at;
        if (bestCover < 0 || cover < bestCover) {
            best = at;
            bestCover = cover;
        }
    }
    return best;
}

Point Corrected(Point asked, Point wanted, Point landed) {
    // Asked 100, wanted 100, landed 110: the next request is 90.
    return Point{asked.x + wanted.x - landed.x, asked.y + wanted.y - landed.y};
}

std::optional<Point> LearntShift(Point asked, Point landed, const Extents& extents) {
    const Point shift{landed.x - asked.x, landed.y - asked.y};
    const bool withinFrame = std::abs(shift.x) <= extents.left + extents.right &&
                             std::abs(shift.y) <= extents.top + extents.bottom;
    if (!withinFrame) return std::nullopt;
    return shift;
}

Step NextStep(const Look& look) {
    // Tested before the limits, so a frame that the last permitted correction put right can still
    // settle.
    if (std::abs(look.wanted.x - look.frame.x) <= look.slack &&
        std::abs(look.wanted.y - look.frame.y) <= look.slack) {
        return look.inPlaceBefore ? Step::Settled : Step::LookAgain;
    }
    if (look.corrections >= kMaxCorrections || look.correctingMs > kCorrectingMs) {
        return Step::LeaveIt;
    }
    return Step::Correct;
}

Tries::Answer Tries::Take(std::int64_t nowMs) {
    // Compared before m_lastAsked is overwritten. Refused calls count as asking too, so steady
    // asking never earns a renewal.
    if (m_started && nowMs - m_lastAsked > kQuietMs) Renew();
    m_lastAsked = nowMs;
    if (!m_started || nowMs - m_roundStart > kRoundMs) {
        if (m_rounds >= kRounds) return Answer::Spent;
        m_started = true;
        m_roundStart = nowMs;
        ++m_rounds;
        m_inRound = 0;
    }
    // Three rounds of three allow nine tries; a further call in the last round gets Spent, not
    // NextRound.
    if (m_inRound >= kPerRound) return m_rounds >= kRounds ? Answer::Spent : Answer::NextRound;
    ++m_inRound;
    return Answer::Go;
}

void Tries::Renew() {
    *this = Tries{};
}

}  // namespace platform::placement
