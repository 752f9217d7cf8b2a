/*
 * Checks the runtime that tests use in place of real time, chance and message boxes. Time moves by
 * Advance, random values can be scripted, and messages are recorded for the test to read. The last
 * test shows that once the program has ended, timers and dispatched handlers no longer run.
 */
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/timer.h"
#include "platform/virtual_runtime.h"

namespace {

using platform::Form;
using platform::Timer;
using platform::VirtualRuntime;

// An empty window, there to own the timers.
struct Blank : Form {
    Blank() : Form("Blank", 100, 100) {}
};

TEST(VirtualClock, TimersFireInOrderOfDueTimeOncePerInterval) {
    VirtualRuntime rt;
    Blank form;
    Timer slow(form, 500), fast(form, 200);
    std::vector<std::string> log;
    slow.OnTimer([&] { log.push_back("slow@" + std::to_string(rt.NowMs())); });
    fast.OnTimer([&] { log.push_back("fast@" + std::to_string(rt.NowMs())); });
    slow.SetEnabled(true);
    fast.SetEnabled(true);
    // Stops one millisecond short of 1000, where both timers would be due at the same moment.
    rt.Advance(999);
    EXPECT_EQ(log, (std::vector<std::string>{"fast@200", "fast@400", "slow@500", "fast@600",
                                             "fast@800"}));
}

TEST(VirtualClock, OneShotTimerPatternAndIntervalRestart) {
    VirtualRuntime rt;
    Blank form;
    Timer timer(form, 500);
    int fired = 0;
    timer.OnTimer([&] {
        ++fired;
        // A timer repeats until it is disabled, so switching itself off here makes it fire once.
        timer.SetEnabled(false);
    });
    timer.SetEnabled(true);
    rt.Advance(300);
    timer.SetInterval(200);  // restarts the count from now
    // The count starts again at 300, so the timer is due at 500. Counted from the first start, 200
    // would already have passed.
    rt.Advance(199);
    EXPECT_EQ(fired, 0);
    rt.Advance(1);
    EXPECT_EQ(fired, 1);
    rt.Advance(5000);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.Enabled());
}

TEST(VirtualClock, ClockReadsVirtualTime) {
    VirtualRuntime rt;
    rt.Advance(1500);
    EXPECT_FLOAT_EQ(platform::Clock::Seconds(), 1.5f);
}

TEST(RandomGenerator, ValuesInUnitRangeAndReseedNeverRepeats) {
    VirtualRuntime rt;
    std::set<float> firsts;
    for (int i = 0; i < 50; ++i) {
        platform::Random::Reseed(12.25f);  // the same clock reading every time
        const float r = platform::Random::Next();
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 1.0f);
        firsts.insert(r);
    }
    // A set keeps equal values once, so 50 entries mean that no two reseeds gave the same first
    // value.
    EXPECT_EQ(firsts.size(), 50u);
    for (int i = 0; i < 100000; ++i) {
        const float r = platform::Random::Next();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
}

TEST(RandomGenerator, ScriptIsFollowedAndOverdrawIsAFault) {
    VirtualRuntime rt;
    std::vector<std::string> faults;
    rt.OnFault([&](const std::string& message) { faults.push_back(message); });
    rt.ScriptRandom({0.25f, 0.75f});
    EXPECT_EQ(platform::Random::Next(), 0.25f);
    // Reseeding in the middle of a script does not disturb it: 0.75 still comes next.
    platform::Random::Reseed(3.0f);
    EXPECT_EQ(platform::Random::Next(), 0.75f);
    EXPECT_TRUE(faults.empty());
    // The script held two values, so this third draw is the one that reports a fault.
    platform::Random::Next();
    EXPECT_EQ(faults.size(), 1u);
}

TEST(MessageBoxSeam, RecordsPromptAndDefaultTitle) {
    VirtualRuntime rt;
    std::string seen;
    rt.OnMessage([&](const platform::MessageRecord& m) { seen = m.prompt; });
    platform::MessageBox("<b>A</b> win!");
    platform::MessageBox("x", "Other");
    ASSERT_EQ(rt.Messages().size(), 2u);
    EXPECT_EQ(rt.Messages()[0].prompt, "<b>A</b> win!");
    EXPECT_EQ(rt.Messages()[0].title, "Kickmoor");
    EXPECT_EQ(rt.Messages()[1].title, "Other");
    EXPECT_EQ(seen, "x");
}

TEST(EndOfProgram, BlocksEveryLaterHandlerAndHidesWindows) {
    VirtualRuntime rt;
    Blank form;
    form.Show();
    rt.Flush();
    Timer timer(form, 100);
    int fired = 0;
    timer.OnTimer([&] { ++fired; });
    timer.SetEnabled(true);
    platform::Runtime::Dispatch([] { platform::End(); });
    EXPECT_TRUE(rt.Ended());
    EXPECT_FALSE(form.Visible());
    // Long enough for ten ticks of the enabled timer, none of which may reach its handler.
    rt.Advance(1000);
    EXPECT_EQ(fired, 0);
    bool ran = false;
    platform::Runtime::Dispatch([&] { ran = true; });
    EXPECT_FALSE(ran);
}

}  // namespace
