#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"
#include "state/draws.h"

namespace match {

// The x at which the line through (x1, y1) and (x2, y2) crosses height y. The offset from
// x1 is cut toward x1 (truncating division), never rounded away from it. Needs y2 != y1.
std::int32_t CrossingX(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                       std::int32_t y);

// Pitch geometry the kick rule measures against, in client pixels.
inline constexpr std::int32_t kGoalLineY = 24;
inline constexpr std::int32_t kKeeperLineY = 26;
inline constexpr std::int32_t kLeftPostX = 98;
inline constexpr std::int32_t kRightPostX = 134;
inline constexpr std::int32_t kKeeperLeftX = 112;
inline constexpr std::int32_t kKeeperRightX = 120;
// The ball's centre lies this far right of and below its top-left corner.
inline constexpr std::int32_t kBallOffset = 3;

struct PitchPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PitchPoint&, const PitchPoint&) = default;
};

// Where a kick from `from` aimed at `target` actually ends, before the goal is judged.
// Draws two to four numbers: the rise's extra sideways spread above 30 and above 70
// pixels (only when the rise is that long), then the end x, then the end y.
PitchPoint ScatterKick(PitchPoint from, PitchPoint target, const state::WholeDraw& draw);

enum class KickOutcome { Short, Miss, Catch, Goal };

struct KickEnd {
    KickOutcome outcome = KickOutcome::Short;
    // Where the ball's centre comes to rest.
    PitchPoint rest;
    friend bool operator==(const KickEnd&, const KickEnd&) = default;
};

// Judges a kick from `from` that ended at `end` (already scattered). Needs from.y >= 24,
// which holds for every ball the game kicks.
KickEnd ResolveKick(PitchPoint from, PitchPoint end);

// The result banner of a turn.
struct Banner {
    std::string text;
    platform::Rgb colour;
    friend bool operator==(const Banner&, const Banner&) = default;
};

// The banner of a kick that ended the turn (a miss, a catch or a goal).
Banner KickBanner(KickOutcome outcome);
// The banner of a skipped turn.
Banner SkipBanner();

}  // namespace match
