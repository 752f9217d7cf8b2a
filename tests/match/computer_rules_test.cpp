// Where the computer aims: its approach and its kick at goal, as pure rules with their
// draws counted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "match/computer_rules.h"
#include "match/shot_rules.h"
#include "match_support.h"
#include "platform/numbers.h"

namespace {

using match::Approach;
using match::PitchPoint;
using match_test::kHighest;

// Counts the draws and answers every one with the same whole number, clamped to its range.
struct Fixed {
    std::int32_t outcome;
    std::int32_t draws = 0;
    std::int32_t operator()(std::int32_t n) {
        ++draws;
        return std::min(outcome, n - 1);
    }
};

TEST(ComputerAim, ApproachMovesRightAndBackWithTheTeamNumber) {
    struct Row {
        std::int32_t teamNumber, outcome;
        PitchPoint aim;
    };
    const Row rows[] = {{0, 0, {120, 100}},
                        {0, 9, {129, 100}},
                        {6, 3, {147, 112}},
                        {12, 0, {168, 124}},
                        {12, 9, {177, 124}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "team number " << row.teamNumber);
        Fixed draw{row.outcome};
        EXPECT_EQ(match::ApproachAim(row.teamNumber, std::ref(draw)), row.aim);
        EXPECT_EQ(draw.draws, 1);
    }
    // Even the highest value stays within the ten pixels: 9 + 48, not 58.
    EXPECT_EQ(
        match::ApproachAim(12, [](std::int32_t n) { return platform::ScaleDraw(kHighest, n); }),
        (PitchPoint{177, 124}));
}

TEST(ComputerAim, KickAtGoalGoesForAGapOnlyAfterAnApproach) {
    struct Row {
        const char* name;
        Approach approach;
        std::int32_t ballLeft;
        std::int32_t aimX;  // with the drawn aim at 110 + 4
    };
    const Row rows[] = {
        {"left of the zones", Approach::Made, 90, 114},
        {"left zone starts", Approach::Made, 91, 105},
        {"left zone ends", Approach::Made, 114, 105},
        {"right zone starts", Approach::Made, 115, 127},
        {"right zone ends", Approach::Made, 139, 127},
        {"right of the zones", Approach::Made, 140, 114},
        {"no approach: always the drawn aim", Approach::None, 100, 114},
        {"no approach, right zone", Approach::None, 120, 114},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixed draw{4};
        EXPECT_EQ(match::GoalAim(row.approach, row.ballLeft, std::ref(draw)),
                  (PitchPoint{row.aimX, 23}));
        EXPECT_EQ(draw.draws, 1) << "the aim is drawn even when a gap replaces it";
    }
}

}  // namespace
