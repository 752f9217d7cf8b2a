/*
 * Checks rounding to whole numbers and the two text forms of a number, one padded and one bare.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

namespace {

TEST(Numbers, RoundingIsHalfToEven) {
    struct Row {
        double value;
        std::int32_t expected;
    };
    // A tie goes to the even neighbour: 10.5 down to 10, 11.5 up to 12.
    const Row rows[] = {{10.5, 10},  {11.5, 12},  {-0.5, 0}, {-1.5, -2},
                        {2.4999, 2}, {2.5001, 3}, {0.0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(platform::RoundHalfEven(row.value), row.expected);
    }
}

TEST(Numbers, NumberFormHasSignPlaceAndTrailingBlank) {
    EXPECT_EQ(platform::NumberForm(0), " 0 ");
    EXPECT_EQ(platform::NumberForm(75), " 75 ");
    EXPECT_EQ(platform::NumberForm(-2), "-2 ");
    EXPECT_EQ(platform::Str(-2), "-2");
    EXPECT_EQ(platform::Str(13), "13");
}

}  // namespace
