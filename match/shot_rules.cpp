#include "match/shot_rules.h"

#include "platform/runtime.h"

namespace match {

namespace {
// A rise above these many pixels widens the sideways spread.
constexpr std::int32_t kFirstSpreadRise = 30;
constexpr std::int32_t kSecondSpreadRise = 70;
constexpr std::int32_t kFirstSpreadRange = 6;
constexpr std::int32_t kSecondSpreadRange = 11;
constexpr std::int32_t kSidewaysDivisor = 8;
constexpr std::int32_t kLengthwiseDivisor = 2;
// Rest rows of a ball that went wide of the posts and of one the keeper caught.
constexpr std::int32_t kMissRestY = 26;
constexpr std::int32_t kCatchRestY = 29;
}  // namespace

std::int32_t CrossingX(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                       std::int32_t y) {
    platform::Check(y2 != y1, "CrossingX needs a line that is not level");
    return x1 + ((y - y1) * (x2 - x1)) / (y2 - y1);
}

PitchPoint ScatterKick(PitchPoint from, PitchPoint target, const state::WholeDraw& draw) {
    const std::int32_t rise = from.y - target.y;
    std::int32_t spread = rise / kSidewaysDivisor;
    if (rise > kFirstSpreadRise) spread += draw(kFirstSpreadRange);
    if (rise > kSecondSpreadRise) spread += draw(kSecondSpreadRange);
    // The ball strays only to the left of the aim, and carries on beyond it up the pitch.
    PitchPoint end;
    end.x = target.x - spread + draw(spread + 1);
    end.y = target.y - draw(rise / kLengthwiseDivisor);
    if (end.y < 0) end.y = 0;
    return end;
}

KickEnd ResolveKick(PitchPoint from, PitchPoint end) {
    if (end.y >= kGoalLineY) return KickEnd{KickOutcome::Short, end};
    // The goal line is tested where the shot crosses it, not where the ball stops, so an
    // end point inside the drawn frame can still be a miss.
    const std::int32_t atGoalLine = CrossingX(from.x, from.y, end.x, end.y, kGoalLineY);
    const std::int32_t atKeeper = CrossingX(from.x, from.y, end.x, end.y, kKeeperLineY);
    if (atGoalLine < kLeftPostX || atGoalLine > kRightPostX) {
        return KickEnd{KickOutcome::Miss, PitchPoint{atGoalLine, kMissRestY}};
    }
    if (atKeeper >= kKeeperLeftX && atKeeper <= kKeeperRightX) {
        return KickEnd{KickOutcome::Catch, PitchPoint{atKeeper, kCatchRestY}};
    }
    return KickEnd{KickOutcome::Goal, end};
}

Banner KickBanner(KickOutcome outcome) {
    switch (outcome) {
        case KickOutcome::Miss:
            return Banner{"m i s s !", platform::kBlue};
        case KickOutcome::Catch:
            return Banner{"CATCH!", platform::kBlack};
        case KickOutcome::Goal:
            return Banner{"G O A L ! ! !", platform::kRed};
        case KickOutcome::Short:
            break;
    }
    platform::Fatal("a short kick has no banner");
}

Banner SkipBanner() {
    return Banner{"skip shoot", platform::kGreen};
}

}  // namespace match
