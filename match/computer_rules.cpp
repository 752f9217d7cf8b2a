#include "match/computer_rules.h"

namespace match {

namespace {
constexpr std::int32_t kApproachBaseX = 120;
constexpr std::int32_t kApproachBaseY = 100;
constexpr std::int32_t kApproachRange = 10;
constexpr std::int32_t kPlainAimBaseX = 110;
constexpr std::int32_t kPlainAimRange = 15;
// Middles of the gaps between the posts and the keeper.
constexpr std::int32_t kLeftGapX = 105;
constexpr std::int32_t kRightGapX = 127;
// One pixel beyond the goal line: a kick ends on its aim's row or farther up, so a kick
// aimed here always reaches the line.
constexpr std::int32_t kGoalAimY = 23;
}  // namespace

PitchPoint ApproachAim(std::int32_t teamNumber, const state::WholeDraw& draw) {
    // floor(r * 10 + 4n) is floor(r * 10) + 4n, since 4n is whole; adding after the floor
    // keeps the single-precision sum from rounding up to the next pixel when r is near 1.
    return PitchPoint{draw(kApproachRange) + 4 * teamNumber + kApproachBaseX,
                      2 * teamNumber + kApproachBaseY};
}

PitchPoint GoalAim(Approach approach, std::int32_t ballLeft, const state::WholeDraw& draw) {
    std::int32_t x = draw(kPlainAimRange) + kPlainAimBaseX;
    if (approach == Approach::Made) {
        if (ballLeft > 90 && ballLeft < 115) {
            x = kLeftGapX;
        } else if (ballLeft > 114 && ballLeft < 140) {
            x = kRightGapX;
        }
    }
    return PitchPoint{x, kGoalAimY};
}

}  // namespace match
