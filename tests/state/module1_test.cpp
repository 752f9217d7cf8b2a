/*
 * Checks that the opponent draw fills slots 2 to 6 of the global Module1 with distinct numbers and
 * matching names. One test repeats it with clock-seeded randomness, the other scripts the random
 * values to force repeats. Both clear Module1 before drawing, because it keeps its contents
 * between calls.
 */
#include "state/module1.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/numbers.h"
#include "platform/runtime.h"
#include "platform/virtual_runtime.h"

namespace {

using state::Module1;

// The game's own generator, reseeded from the clock as the menu does before the draw.
std::int32_t GameDraw(std::int32_t n) {
    return platform::ScaleDraw(platform::Random::Next(), n);
}

TEST(PickOpponents, FiveDifferentNumbersNamedAfterThem) {
    platform::VirtualRuntime rt;
    for (int run = 0; run < 200; ++run) {
        Module1 = {};
        Module1.TeamName[1] = "Honduras";
        // The seed comes from the virtual clock, so time has to move before each reseed.
        rt.Advance(7);
        platform::Random::Reseed(platform::Clock::Seconds());
        state::PickOpponents(GameDraw);
        std::set<std::int32_t> numbers;
        for (int i = 2; i <= 6; ++i) {
            const std::int32_t n = Module1.TeamNumber[i];
            ASSERT_GE(n, 0);
            ASSERT_LE(n, 12);
            numbers.insert(n);
            EXPECT_EQ(Module1.TeamName[i], "Ko-" + platform::Str(n));
        }
        // The set drops duplicates, so five entries mean five different numbers.
        EXPECT_EQ(numbers.size(), 5u);
        // A cleared slot holds -1, which keeps it apart from a drawn 0.
        EXPECT_EQ(Module1.TeamNumber[1], -1);
        EXPECT_EQ(Module1.TeamName[0], "");
        EXPECT_EQ(Module1.TeamName[1], "Honduras");
    }
}

TEST(PickOpponents, RedrawsTakenNumbersAndAcceptsZero) {
    platform::VirtualRuntime rt;
    rt.OnFault([](const std::string& message) { ADD_FAILURE() << message; });
    Module1 = {};
    // 0 is drawn, then 0 again (taken, drawn anew), then 12, 0.5 * 13 = 6, ...
    rt.ScriptRandom({0.0f, 0.01f, 0.99f, 0.5f, 0.5f, 0.3f, 0.1f});
    // Seven values serve five slots: the second 0.5 gives 6 again, so 0.3 * 13 = 3 replaces it,
    // and 0.1 gives 1.
    state::PickOpponents(GameDraw);
    EXPECT_EQ(Module1.TeamNumber[2], 0);
    EXPECT_EQ(Module1.TeamName[2], "Ko-0");
    EXPECT_EQ(Module1.TeamNumber[3], 12);
    EXPECT_EQ(Module1.TeamNumber[4], 6);
    EXPECT_EQ(Module1.TeamNumber[5], 3);
    EXPECT_EQ(Module1.TeamNumber[6], 1);
    EXPECT_EQ(rt.RandomLeft(), 0u);
}

}  // namespace
