#include "match/shot_rules.h"
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "match_support.h"

namespace {

using match::KickEnd;
using match::KickOutcome;
using match::PitchPoint;
using match_test::kHighest;

TEST(CrossingX, CutsTheOffsetTowardTheStart) {
    struct Row {
        const char* name;
        std::int32_t x1, y1, x2, y2, y;
        std::int32_t expected;
    };
    const Row rows[] = {
        // (24 - 243) * (100 - 115) / (0 - 243) is -13.52: -13, not -14.
        {"negative offset truncated", 115, 243, 100, 0, 24, 102},
        {"keeper line likewise", 115, 243, 100, 0, 26, 102},
        {"straight up", 115, 243, 115, 0, 24, 115},
        {"wide to the left", 115, 243, 73, 0, 24, 78},
        {"short flat kick", 20, 30, 110, 20, 24, 74},
        // 6 * 40 / 9 is 26.7: 26, not 27.
        {"positive offset truncated", 100, 30, 140, 21, 24, 126},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(match::CrossingX(row.x1, row.y1, row.x2, row.y2, row.y), row.expected);
    }
}

TEST(ResolveKick, OutcomeAtEveryBoundary) {
    struct Row {
        const char* name;
        PitchPoint from, end;
        KickEnd expected;
    };
    // Straight kicks cross both test lines at their own x.
    auto straight = [](std::int32_t x) { return PitchPoint{x, 30}; };
    auto up = [](std::int32_t x) { return PitchPoint{x, 23}; };
    const Row rows[] = {
        {"left of the left post", straight(97), up(97), {KickOutcome::Miss, {97, 26}}},
        {"on the left post", straight(98), up(98), {KickOutcome::Goal, {98, 23}}},
        {"left of the keeper", straight(111), up(111), {KickOutcome::Goal, {111, 23}}},
        {"keeper's left end", straight(112), up(112), {KickOutcome::Catch, {112, 29}}},
        {"keeper's right end", straight(120), up(120), {KickOutcome::Catch, {120, 29}}},
        {"right of the keeper", straight(121), up(121), {KickOutcome::Goal, {121, 23}}},
        {"on the right post", straight(134), up(134), {KickOutcome::Goal, {134, 23}}},
        {"right of the right post", straight(135), up(135), {KickOutcome::Miss, {135, 26}}},
        {"ends on the goal line: short", {115, 30}, {115, 24}, {KickOutcome::Short, {115, 24}}},
        {"ends beyond it: judged", {115, 30}, {115, 23}, {KickOutcome::Catch, {115, 29}}},
        {"caught from afar", {115, 243}, {115, 0}, {KickOutcome::Catch, {115, 29}}},
        {"goal from afar", {115, 243}, {100, 0}, {KickOutcome::Goal, {100, 0}}},
        {"wide from afar", {115, 243}, {73, 0}, {KickOutcome::Miss, {78, 26}}},
        // Judged where the shot crosses the line, not where the ball stops.
        {"ends in the frame, crossed outside", {20, 30}, {110, 20}, {KickOutcome::Miss, {74, 26}}},
        {"ends beside the frame, crossed inside", {150, 40}, {70, 0}, {KickOutcome::Goal, {70, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(match::ResolveKick(row.from, row.end), row.expected);
    }
}

// Records the multiplier of every draw and answers with the lowest or highest outcome.
struct Extremes {
    enum class Pick { Lowest, Highest } pick;
    std::vector<std::int32_t> ranges;
    std::int32_t operator()(std::int32_t n) {
        ranges.push_back(n);
        return platform::ScaleDraw(pick == Pick::Lowest ? 0.0f : kHighest, n);
    }
};

TEST(ScatterKick, SpreadAndCarryGrowWithTheRise) {
    // Offsets of the end point from the aim, for three scripts: every draw at its lowest
    // outcome; every draw at its highest; the spread draws highest and the rest lowest.
    struct Row {
        std::int32_t rise;
        std::vector<std::int32_t> ranges;  // multipliers of the draws, in order, at lowest
        PitchPoint lowest, highest, widest;
    };
    const Row rows[] = {
        // Below the ball's centre the same formulas run on negative numbers: the ball
        // ends right of the aim and short of it.
        {-16, {-1, -8}, {2, 0}, {1, 8}, {2, 0}},
        {-8, {0, -4}, {1, 0}, {1, 4}, {1, 0}},
        {0, {1, 0}, {0, 0}, {0, 0}, {0, 0}},
        {3, {1, 1}, {0, 0}, {0, 0}, {0, 0}},
        {7, {1, 3}, {0, 0}, {0, -2}, {0, 0}},
        {8, {2, 4}, {-1, 0}, {0, -3}, {-1, 0}},
        {30, {4, 15}, {-3, 0}, {0, -14}, {-3, 0}},
        {31, {6, 4, 15}, {-3, 0}, {0, -14}, {-8, 0}},
        {70, {6, 9, 35}, {-8, 0}, {0, -34}, {-13, 0}},
        {71, {6, 11, 9, 35}, {-8, 0}, {0, -34}, {-23, 0}},
        {150, {6, 11, 19, 75}, {-18, 0}, {0, -74}, {-33, 0}},
    };
    const PitchPoint from{115, 243};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "rise " << row.rise);
        const PitchPoint aim{115, from.y - row.rise};
        auto offset = [&](PitchPoint end) { return PitchPoint{end.x - aim.x, end.y - aim.y}; };
        Extremes lowest{Extremes::Pick::Lowest, {}};
        EXPECT_EQ(offset(match::ScatterKick(from, aim, std::ref(lowest))), row.lowest);
        EXPECT_EQ(lowest.ranges, row.ranges);
        Extremes highest{Extremes::Pick::Highest, {}};
        EXPECT_EQ(offset(match::ScatterKick(from, aim, std::ref(highest))), row.highest);
        EXPECT_EQ(highest.ranges.size(), row.ranges.size());
        std::size_t index = 0;
        const std::size_t spreadDraws = row.ranges.size() - 2;
        const PitchPoint widest = match::ScatterKick(from, aim, [&](std::int32_t n) {
            return platform::ScaleDraw(index++ < spreadDraws ? kHighest : 0.0f, n);
        });
        EXPECT_EQ(offset(widest), row.widest);
    }
}

TEST(ScatterKick, NeverEndsAboveTheTopEdge) {
    // From (115, 243) at (115, 23) the ball may carry 109 rows: up to y -86 before the clamp.
    Extremes highest{Extremes::Pick::Highest, {}};
    const PitchPoint end = match::ScatterKick({115, 243}, {115, 23}, std::ref(highest));
    EXPECT_EQ(end.y, 0);
    Extremes lowest{Extremes::Pick::Lowest, {}};
    EXPECT_EQ(match::ScatterKick({115, 243}, {115, 23}, std::ref(lowest)).y, 23);
}

TEST(ScaleDraw, StaysBelowItsRangeEvenForTheHighestValue) {
    for (std::int32_t n : {1, 6, 10, 11, 13, 15, 28, 51, 110, 225}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(platform::ScaleDraw(kHighest, n), n - 1);
        EXPECT_EQ(platform::ScaleDraw(0.0f, n), 0);
    }
    EXPECT_EQ(platform::ScaleDraw(kHighest, -4), -4);
    EXPECT_EQ(platform::ScaleDraw(0.1f, -4), -1);
    EXPECT_EQ(platform::ScaleDraw(kHighest, 0), 0);
}

}  // namespace
