#pragma once

#include <cstdint>

#include "match/shot_rules.h"

namespace match {

// The computer's approach kick for a team whose handicap is `teamNumber` (0..12): a point
// in mid-pitch, farther right and farther from the goal the larger the number. One draw.
PitchPoint ApproachAim(std::int32_t teamNumber, const state::WholeDraw& draw);

enum class Approach { None, Made };

// The computer's kick at goal. After an approach, a ball resting in front of the goal is
// aimed into the gap beside the keeper on its side; otherwise at the keeper's zone.
// `ballLeft` is the ball's left edge. Always one draw, used or not.
PitchPoint GoalAim(Approach approach, std::int32_t ballLeft, const state::WholeDraw& draw);

}  // namespace match
