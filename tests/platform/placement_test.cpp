#include "platform/placement.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

namespace platform::placement {
void PrintTo(const Point& p, std::ostream* out) {
    *out << "(" << p.x << ", " << p.y << ")";
}
}  // namespace platform::placement

namespace {

using platform::Rect;
using platform::placement::Beside;
using platform::placement::Centred;
using platform::placement::Clamp;
using platform::placement::Corrected;
using platform::placement::Extents;
using platform::placement::FrameSize;
using platform::placement::LearntShift;
using platform::placement::Look;
using platform::placement::NextStep;
using platform::placement::Point;
using platform::placement::Step;
using platform::placement::Tries;

// A 1024 × 768 screen with a 24-pixel panel along its bottom edge.
const Rect kArea{0, 0, 1024, 744};

TEST(Placement, TheFrameIsCentredNotTheClientArea) {
    struct Row {
        const char* name;
        Extents extents;
        Point frameAt;
    };
    // The menu's client area, 232 × 258, in the frames of a few window managers.
    const Row rows[] = {
        {"no frame (bare server)", {0, 0, 0, 0}, {396, 243}},
        {"title bar and thin border", {1, 22, 1, 1}, {395, 232}},
        {"thick border, tall title (xfwm4)", {5, 29, 5, 5}, {391, 226}},
        {"no published extents, measured frame (i3)", {2, 20, 2, 2}, {394, 232}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Rect frame = FrameSize(232, 258, row.extents);
        const Point at = Centred(kArea, frame.width, frame.height);
        EXPECT_EQ(at, row.frameAt);
        // The client area then sits the top extent lower than a centred client area
        // would, the bottom extent higher.
        const std::int32_t gapAbove = at.y;
        const std::int32_t gapBelow = kArea.height - (at.y + frame.height);
        EXPECT_LE(std::abs(gapAbove - gapBelow), 1);
    }
}

TEST(Placement, FramesAreKeptInsideTheAvailableArea) {
    struct Row {
        const char* name;
        Rect area;
        Point asked;
        std::int32_t width, height;
        Point expected;
    };
    const Row rows[] = {
        {"inside stays", kArea, {100, 200}, 234, 281, {100, 200}},
        {"past the right and bottom edges", kArea, {900, 700}, 234, 281, {790, 463}},
        {"behind the bottom panel", kArea, {10, 600}, 234, 281, {10, 463}},
        {"left of and above the area", kArea, {-30, -5}, 234, 281, {0, 0}},
        {"area not at the origin (a panel at the top)",
         {0, 30, 1024, 738},
         {50, 0},
         234,
         281,
         {50, 30}},
        {"larger than the area keeps its top-left corner on screen",
         {0, 0, 200, 200},
         {-40, 50},
         234,
         281,
         {0, 0}},
        {"on the second screen", {1024, 0, 800, 600}, {1800, 10}, 234, 281, {1590, 10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Clamp(row.area, row.asked, row.width, row.height), row.expected);
    }
}

TEST(Placement, TheBoxCoversNothingOfTheWindowItReportsOn) {
    struct Row {
        const char* name;
        Rect owner;
        std::int32_t width, height;
        Point expected;
    };
    // The match window's frame is 242 × 275; the result box about 112 × 94.
    const Row rows[] = {
        {"right of a centred window", {391, 234, 242, 275}, 112, 94, {633, 234}},
        {"left of a window at the right edge", {782, 100, 242, 275}, 112, 94, {670, 100}},
        {"below a window as wide as the screen", {0, 100, 1024, 275}, 112, 94, {0, 375}},
        {"above a window at the bottom as wide as the screen",
         {0, 469, 1024, 275},
         112,
         94,
         {0, 375}},
        {"beside, pulled up from under the panel", {391, 700, 242, 275}, 112, 94, {633, 650}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Point at = Beside(kArea, row.owner, row.width, row.height);
        EXPECT_EQ(at, row.expected);
        const Rect& o = row.owner;
        const bool apart = at.x >= o.left + o.width || at.x + row.width <= o.left ||
                           at.y >= o.top + o.height || at.y + row.height <= o.top;
        EXPECT_TRUE(apart);
    }
}

TEST(Placement, WithNoRoomBesideTheBoxCoversTheLeastItCanAndStaysOnScreen) {
    // The owner fills the area but for a strip 60 pixels wide on the right.
    const Rect area{0, 0, 400, 300};
    const Rect owner{0, 0, 340, 300};
    const Point at = Beside(area, owner, 112, 94);
    EXPECT_EQ(at, (Point{288, 0}));
}

TEST(Placement, ACorrectionUndoesTheWindowManagersShift) {
    struct Row {
        const char* name;
        Point asked, wanted, landed, next;
    };
    const Row rows[] = {
        {"shifted by its own frame (i3)", {394, 244}, {394, 244}, {396, 264}, {392, 224}},
        {"placed by the manager elsewhere", {633, 247}, {633, 247}, {632, 225}, {634, 269}},
        {"already in place", {100, 100}, {100, 100}, {100, 100}, {100, 100}},
        {"asked with a learnt shift", {392, 224}, {394, 244}, {394, 244}, {392, 224}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Corrected(row.asked, row.wanted, row.landed), row.next);
    }
}

// A manager that undoes every correction at once, as a kiosk compositor that keeps every
// window maximised does, or once a second: the tries run out in rounds and stay out while
// it goes on, and come back whole when the window shows anew, when a correction held, or
// after a quiet spell.
TEST(Placement, TriesAgainstAnInsistingManagerRunOut) {
    using Answer = Tries::Answer;
    constexpr std::int64_t kRenew = -1;
    struct Step {
        std::int64_t at;  // ms, or kRenew
        Answer answer;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
    };
    const Row rows[] = {
        {"undone at once, thousands of times a second",
         {{0, Answer::Go},
          {1, Answer::Go},
          {2, Answer::Go},
          {3, Answer::NextRound},
          {1999, Answer::NextRound},
          {2001, Answer::Go},
          {2002, Answer::Go},
          {2003, Answer::Go},
          {2004, Answer::NextRound},
          {4002, Answer::Go},
          {4003, Answer::Go},
          {4004, Answer::Go},
          {4005, Answer::Spent},
          {7000, Answer::Spent},
          {10000, Answer::Spent},
          // Quiet since: a new undoing gets its tries again.
          {14001, Answer::Go},
          {14002, Answer::Go},
          {14003, Answer::Go},
          {14004, Answer::NextRound}}},
        {"undone once a second",
         {{0, Answer::Go},
          {1000, Answer::Go},
          {2000, Answer::Go},
          {3000, Answer::Go},
          {4000, Answer::Go},
          {5000, Answer::Go},
          {6000, Answer::Go},
          {7000, Answer::Go},
          {8000, Answer::Go},
          {9000, Answer::Spent}}},
        {"shown anew after giving up",
         {{0, Answer::Go},
          {0, Answer::Go},
          {0, Answer::Go},
          {2001, Answer::Go},
          {2001, Answer::Go},
          {2001, Answer::Go},
          {4002, Answer::Go},
          {4002, Answer::Go},
          {4002, Answer::Go},
          {4002, Answer::Spent},
          {kRenew, Answer::Go},
          {9000, Answer::Go},
          {9000, Answer::Go},
          {9000, Answer::Go},
          {9000, Answer::NextRound}}},
        {"held each time, as a compliant manager's",
         {{0, Answer::Go},  {kRenew, Answer::Go}, {5, Answer::Go},  {kRenew, Answer::Go},
          {10, Answer::Go}, {kRenew, Answer::Go}, {15, Answer::Go}, {kRenew, Answer::Go},
          {20, Answer::Go}, {kRenew, Answer::Go}, {25, Answer::Go}, {kRenew, Answer::Go},
          {30, Answer::Go}, {kRenew, Answer::Go}, {35, Answer::Go}, {kRenew, Answer::Go},
          {40, Answer::Go}, {kRenew, Answer::Go}, {45, Answer::Go}, {kRenew, Answer::Go},
          {50, Answer::Go}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tries tries;
        for (std::size_t i = 0; i < row.steps.size(); ++i) {
            const Step& step = row.steps[i];
            if (step.at == kRenew) {
                tries.Renew();
                continue;
            }
            EXPECT_EQ(tries.Take(step.at), step.answer)
                << "step " << i << " at " << step.at << " ms";
        }
    }
}

// What the first framing teaches, as the desktops of the matrix framed the game's windows:
// a manager that puts the frame off the place asked by its own size at most shifts every
// later request by as much; one that put it further off placed it itself.
TEST(Placement, TheFirstFramingTeachesAShiftOnlyWithinTheFrame) {
    const Extents frame{1, 20, 1, 1};  // i3's and openbox's: a title bar and a border
    struct Row {
        const char* name;
        Point asked, landed;
        std::optional<Point> shift;
    };
    const Row rows[] = {
        {"where asked (openbox, kwin, mutter)", {392, 245}, {392, 245}, Point{0, 0}},
        {"client area put where the frame was asked (i3)", {392, 245}, {393, 265}, Point{1, 20}},
        {"frame put where the client was asked", {392, 245}, {391, 225}, Point{-1, -20}},
        {"at the origin before the compositor placed it", {392, 245}, {0, 0}, std::nullopt},
        {"placed by a tiling layout", {392, 245}, {0, 18}, std::nullopt},
        {"one pixel past the frame's height", {392, 245}, {392, 267}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LearntShift(row.asked, row.landed, frame), row.shift);
    }
}

// A look at the frame after the framing: in place twice settles it, a frame elsewhere is
// corrected four times at most and within 3 s, and a fractional scale's rounding counts
// as in place.
TEST(Placement, EachLookDecidesTheNextStep) {
    struct Row {
        const char* name;
        Look look;
        Step next;
    };
    const Row rows[] = {
        {"in place at the first look", {{392, 245}, {392, 245}, 0, false, 0, 190}, Step::LookAgain},
        {"in place at the second look", {{392, 245}, {392, 245}, 0, true, 0, 440}, Step::Settled},
        {"shifted by its frame", {{392, 245}, {393, 265}, 0, false, 0, 190}, Step::Correct},
        {"moved away after a look in place",
         {{392, 245}, {300, 245}, 0, true, 1, 940},
         Step::Correct},
        {"off by a rounded pixel at scale 1.5",
         {{392, 245}, {393, 244}, 1, false, 1, 440},
         Step::LookAgain},
        {"off by a pixel at scale 1", {{392, 245}, {393, 245}, 0, false, 1, 440}, Step::Correct},
        {"still off after four corrections (a tiling layout)",
         {{392, 245}, {0, 18}, 0, false, 4, 1940},
         Step::LeaveIt},
        {"still off after 3 s", {{392, 245}, {0, 18}, 0, false, 2, 3001}, Step::LeaveIt},
        {"in place after four corrections",
         {{392, 245}, {392, 245}, 0, true, 4, 3500},
         Step::Settled},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NextStep(row.look), row.next);
    }
}

}  // namespace
