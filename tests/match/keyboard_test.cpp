// Aiming from the keyboard in the match window: the aim marker, its keys, the gate it
// shares with the mouse, where the focus goes, and what the marker looks like.

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "match/form1.h"
#include "match_support.h"
#include "platform/marker.h"
#include "state/module1.h"

namespace {

using match::PitchPoint;
using state::Module1;

constexpr PitchPoint kAimStart{116, 12};
const QRgb kOrange = qRgb(255, 128, 0);

// A key as the desktop delivers it: to the window that has the focus, which hands it to
// its focused control or, with none, takes it itself.
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QApplication::processEvents();
    QWindow* window = QGuiApplication::focusWindow();
    ASSERT_NE(window, nullptr) << "no window has the focus";
    QTest::keyClick(window, key, modifiers);
}

PitchPoint AimOf(const match::Form1& form) {
    return {form.Aim.X(), form.Aim.Y()};
}

// The fewest keys that take the aim from where it is to `to`, as the arrows step it (1,
// with Shift 10, with Control 50 pixels, stopping at the edges), found by a search
// along each axis of the 240 x 252 pitch.
std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> KeysTo(PitchPoint from, PitchPoint to) {
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    auto axis = [&](std::int32_t a, std::int32_t b, std::int32_t size, Qt::Key less, Qt::Key more) {
        struct Step {
            std::int32_t by;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        const Step steps[] = {{-1, less, Qt::NoModifier},       {1, more, Qt::NoModifier},
                              {-10, less, Qt::ShiftModifier},   {10, more, Qt::ShiftModifier},
                              {-50, less, Qt::ControlModifier}, {50, more, Qt::ControlModifier}};
        std::vector<int> via(static_cast<std::size_t>(size), -1);
        std::vector<std::int32_t> prev(static_cast<std::size_t>(size), -1);
        std::deque<std::int32_t> queue{a};
        via[static_cast<std::size_t>(a)] = 6;
        while (!queue.empty()) {
            const std::int32_t p = queue.front();
            queue.pop_front();
            for (int i = 0; i < 6; ++i) {
                const std::int32_t q = std::clamp(p + steps[i].by, 0, size - 1);
                if (via[static_cast<std::size_t>(q)] >= 0) continue;
                via[static_cast<std::size_t>(q)] = i;
                prev[static_cast<std::size_t>(q)] = p;
                queue.push_back(q);
            }
        }
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> path;
        for (std::int32_t p = b; p != a; p = prev[static_cast<std::size_t>(p)]) {
            const Step& step = steps[via[static_cast<std::size_t>(p)]];
            path.insert(path.begin(), {step.key, step.modifiers});
        }
        keys.insert(keys.end(), path.begin(), path.end());
    };
    axis(from.x, to.x, 240, Qt::Key_Left, Qt::Key_Right);
    axis(from.y, to.y, 252, Qt::Key_Up, Qt::Key_Down);
    return keys;
}

void AimAt(const match::Form1& form, PitchPoint to) {
    for (const auto& [key, modifiers] : KeysTo(AimOf(form), to)) Key(key, modifiers);
    ASSERT_EQ(AimOf(form), to);
}

// What a kick leaves on the window.
struct KickTrace {
    PitchPoint ball;
    std::vector<int> shotLine;
    bool skipShown;
    bool bannerShown;
    std::string banner;
    std::string score;
    std::string stars;
    std::int64_t draws;
    friend bool operator==(const KickTrace&, const KickTrace&) = default;
};

KickTrace TraceOf(const match::Form1& form, const platform::VirtualRuntime& rt) {
    return {match_test::BallCentre(form),
            {form.Line2.X1(), form.Line2.Y1(), form.Line2.X2(), form.Line2.Y2()},
            form.Command1.Visible(),
            form.Label1.Visible(),
            form.Label1.Caption(),
            form.lbl.Caption(),
            form.lbl3.Caption(),
            rt.Draws()};
}

class Keyboard : public match_test::MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        Module1.SideBonus = {2, 0};
    }

    // The window shown for a match with the player's turn open, as a player finds it.
    match::Form1& Open() {
        ShowForMatch();
        rt.Flush();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form().widget()));
        EXPECT_TRUE(Form().State().TakesInput());
        return Form();
    }

    QImage Render(qreal ratio) {
        QWidget* widget = Form().widget();
        QImage image(widget->size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::black);
        widget->render(&image);
        return image;
    }
};

TEST_F(Keyboard, TheFirstKeyShowsTheAimAtTheGoalsCentreAndArrowsMoveItInThreeSteps) {
    match::Form1& form = Open();
    EXPECT_FALSE(form.Aim.Visible());
    Key(Qt::Key_Left);
    EXPECT_TRUE(form.Aim.Visible());
    EXPECT_EQ(AimOf(form), kAimStart) << "the first key only shows the aim";
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        PitchPoint aim;
    };
    const Row rows[] = {
        {"right", Qt::Key_Right, Qt::NoModifier, {117, 12}},
        {"shift left", Qt::Key_Left, Qt::ShiftModifier, {107, 12}},
        {"control down", Qt::Key_Down, Qt::ControlModifier, {107, 62}},
        {"up", Qt::Key_Up, Qt::NoModifier, {107, 61}},
        {"shift down", Qt::Key_Down, Qt::ShiftModifier, {107, 71}},
        {"control left, up to the left edge", Qt::Key_Left, Qt::ControlModifier, {57, 71}},
        {"control left, stops at the left edge", Qt::Key_Left, Qt::ControlModifier, {7, 71}},
        {"control left at the edge", Qt::Key_Left, Qt::ControlModifier, {0, 71}},
        {"left at the edge", Qt::Key_Left, Qt::NoModifier, {0, 71}},
        {"control up, to the top edge", Qt::Key_Up, Qt::ControlModifier, {0, 21}},
        {"control up at the top edge", Qt::Key_Up, Qt::ControlModifier, {0, 0}},
        {"control and shift take the bigger step",
         Qt::Key_Right,
         Qt::ControlModifier | Qt::ShiftModifier,
         {50, 0}},
        {"alt leaves the aim alone", Qt::Key_Right, Qt::AltModifier, {50, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Key(row.key, row.modifiers);
        EXPECT_EQ(AimOf(form), row.aim);
        EXPECT_TRUE(form.Aim.Visible());
    }
    // The right and bottom edges are the last pixels of the 240 x 252 pitch.
    for (int i = 0; i < 6; ++i) Key(Qt::Key_Right, Qt::ControlModifier);
    for (int i = 0; i < 6; ++i) Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(AimOf(form), (PitchPoint{239, 251}));
    EXPECT_EQ(rt.Draws(), 0) << "aiming kicked";
}

// From the turn's start every point of the pitch is a few presses away.
TEST_F(Keyboard, EveryPointOfThePitchIsAtMostEighteenPressesFromTheStart) {
    match::Form1& form = Open();
    Key(Qt::Key_Up);
    // The axes step apart, so the farthest point is as far as the farthest column plus
    // the farthest row.
    std::size_t across = 0;
    std::size_t along = 0;
    for (std::int32_t x = 0; x < 240; ++x) {
        across = std::max(across, KeysTo(kAimStart, {x, kAimStart.y}).size());
    }
    for (std::int32_t y = 0; y < 252; ++y) {
        along = std::max(along, KeysTo(kAimStart, {kAimStart.x, y}).size());
    }
    EXPECT_LE(across + along, 18u);
    // The keys found really take the aim there, edges and corners included.
    for (std::int32_t y = 0; y < 252; y += 21) {
        for (std::int32_t x = 0; x < 240; x += 17) {
            for (const PitchPoint target : {PitchPoint{x, y}, {239 - x, 251 - y}}) {
                SCOPED_TRACE(testing::Message() << "to " << target.x << ", " << target.y);
                form.Aim.SetPoint(kAimStart.x, kAimStart.y);
                AimAt(form, target);
            }
        }
    }
}

// Space and Enter kick exactly as a press at the aim does: the same aim, rounding,
// random draws and outcome, for a kick at the goal and for a short one.
TEST_F(Keyboard, SpaceAndEnterKickExactlyWhereAPressAtTheAimWould) {
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        PitchPoint target;
    };
    const Row rows[] = {
        {"space, at the goal", Qt::Key_Space, Qt::NoModifier, {105, 20}},
        {"return, short", Qt::Key_Return, Qt::NoModifier, {150, 120}},
        {"enter on the keypad, beside the keeper", Qt::Key_Enter, Qt::KeypadModifier, {127, 5}},
        {"space with shift, from the start", Qt::Key_Space, Qt::ShiftModifier, kAimStart},
    };
    const std::vector<float> script = {0.61f, 0.27f, 0.83f, 0.45f, 0.12f, 0.9f};
    const state::Module1Data start = Module1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KickTrace traces[2];
        for (int byKeys = 0; byKeys < 2; ++byKeys) {
            Module1 = start;
            match::Form1 form(Exits());
            platform::Runtime::Dispatch([&] { form.Show(); });
            rt.Flush();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.widget()));
            std::vector<PitchPoint> aims;
            if (byKeys == 1) {
                Key(Qt::Key_Down);
                AimAt(form, row.target);
                match::Form1TestPeer::RedirectPresses(form, &aims);
                Key(row.key, row.modifiers);
                EXPECT_EQ(aims, (std::vector<PitchPoint>{row.target}));
                match::Form1TestPeer::RedirectPresses(form, nullptr);
                rt.ScriptRandom(script);
                Key(row.key, row.modifiers);
            } else {
                rt.ScriptRandom(script);
                QTest::mousePress(form.widget(), Qt::LeftButton, {},
                                  QPoint(row.target.x, row.target.y));
                QTest::mouseRelease(form.widget(), Qt::LeftButton, {},
                                    QPoint(row.target.x, row.target.y));
            }
            traces[byKeys] = TraceOf(form, rt);
            traces[byKeys].draws = static_cast<std::int64_t>(script.size() - rt.RandomLeft());
            rt.UseGenerator();
        }
        EXPECT_EQ(traces[1], traces[0]);
        EXPECT_GT(traces[1].draws, 0);
    }
}

TEST_F(Keyboard, KeysDoNothingWhileTheBannerShowsOrTheComputerPlays) {
    Module1.SideBonus = {2, 1};  // the computer's turn opens with an approach kick
    match::Form1& form = Open();
    Key(Qt::Key_Down);
    AimAt(form, {116, 23});
    const auto hitEveryKey = [&] {
        for (const auto& [key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
                 {Qt::Key_Left, Qt::NoModifier},
                 {Qt::Key_Down, Qt::ShiftModifier},
                 {Qt::Key_Up, Qt::ControlModifier},
                 {Qt::Key_Space, Qt::NoModifier},
                 {Qt::Key_Return, Qt::NoModifier},
                 {Qt::Key_S, Qt::NoModifier},
             }) {
            Key(key, modifiers);
        }
    };
    rt.ScriptRandom(match_test::OnAim(220));
    Key(Qt::Key_Space);
    ASSERT_TRUE(form.State().ResultShowing());
    const std::string score = form.lbl.Caption();
    const std::int64_t draws = rt.Draws();
    EXPECT_FALSE(form.Aim.Visible());
    {
        SCOPED_TRACE("the banner");
        hitEveryKey();
        EXPECT_EQ(rt.Draws(), draws);
        EXPECT_EQ(form.lbl.Caption(), score);
        EXPECT_EQ(AimOf(form), (PitchPoint{116, 23}));
        EXPECT_FALSE(form.Aim.Visible());
    }
    rt.ScriptRandom(match_test::SpotAtRest());
    rt.Advance(1500);
    ASSERT_TRUE(form.State().ComputerTurn());
    EXPECT_EQ(AimOf(form), kAimStart) << "every turn starts from the goal's centre";
    {
        SCOPED_TRACE("the computer's turn, before its approach");
        hitEveryKey();
        EXPECT_EQ(rt.Draws(), draws + 2);
        EXPECT_FALSE(form.Aim.Visible());
    }
    rt.ScriptRandom(match_test::Join({0.0f}, match_test::OnAim(143)));
    rt.Advance(500);
    ASSERT_TRUE(form.State().ComputerTurn());
    ASSERT_TRUE(form.Command1.Visible()) << "the approach shows Skip";
    {
        SCOPED_TRACE("the computer's turn, after its approach");
        const std::int64_t before = rt.Draws();
        hitEveryKey();
        EXPECT_EQ(rt.Draws(), before);
        EXPECT_TRUE(form.State().ComputerTurn()) << "a key skipped the computer's turn";
        EXPECT_EQ(AimOf(form), kAimStart);
        EXPECT_FALSE(form.Aim.Visible());
    }
    rt.ScriptRandom(match_test::Join({0.0f}, match_test::OnAim(220)));
    rt.Advance(200);
    rt.ScriptRandom(match_test::SpotAtRest());
    rt.Advance(1500);
    ASSERT_TRUE(form.State().TakesInput());
    EXPECT_TRUE(form.Aim.Visible()) << "the player's next turn shows the aim again";
    EXPECT_EQ(AimOf(form), kAimStart);
}

// The focus is on the pitch or on the shown Skip. Space and Enter kick on the pitch and
// skip on Skip; S skips from either; Tab moves between them; and when Skip hides, the
// focus comes back to the pitch. The aim shows only while the pitch has the focus.
TEST_F(Keyboard, TheFocusGoesBetweenThePitchAndTheShownSkip) {
    struct Row {
        const char* name;
        Qt::Key key;
        bool tabToSkip;
    };
    const Row rows[] = {
        {"space on Skip", Qt::Key_Space, true},
        {"return on Skip", Qt::Key_Return, true},
        {"S on Skip", Qt::Key_S, true},
        {"S on the pitch", Qt::Key_S, false},
    };
    const state::Module1Data start = Module1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Module1 = start;
        Module1.SideBonus = {2, 1};
        match::Form1 form(Exits());
        platform::Runtime::Dispatch([&] { form.Show(); });
        rt.Flush();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.widget()));
        Key(Qt::Key_S);
        EXPECT_FALSE(form.State().ResultShowing()) << "S with no Skip shown did something";
        Key(Qt::Key_Up);
        ASSERT_TRUE(form.HasFocus());
        EXPECT_TRUE(form.Aim.Visible());
        // A short kick from the lower pitch: Skip shows, the focus stays on the pitch.
        AimAt(form, {115, 200});
        rt.ScriptRandom(match_test::OnAim(43));
        Key(Qt::Key_Space);
        ASSERT_TRUE(form.Command1.Visible());
        ASSERT_FALSE(form.State().ResultShowing());
        EXPECT_TRUE(form.HasFocus());
        EXPECT_TRUE(form.Aim.Visible());
        Key(Qt::Key_Tab);
        EXPECT_TRUE(form.Command1.HasFocus());
        EXPECT_FALSE(form.Aim.Visible()) << "the aim shows while Skip has the focus";
        Key(Qt::Key_Tab);
        EXPECT_TRUE(form.HasFocus());
        EXPECT_TRUE(form.Aim.Visible());
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(form.Command1.HasFocus());
        if (!row.tabToSkip) Key(Qt::Key_Tab);
        ASSERT_EQ(form.HasFocus(), !row.tabToSkip);
        const std::int64_t draws = rt.Draws();
        Key(row.key);
        EXPECT_TRUE(form.State().ResultShowing());
        EXPECT_EQ(form.Label1.Caption(), "skip shoot");
        EXPECT_EQ(rt.Draws(), draws) << "the key kicked instead of skipping";
        // The computer's approach and kick at goal hide Skip: the focus is on the pitch.
        rt.ScriptRandom(match_test::SpotAtRest());
        rt.Advance(1500);
        rt.ScriptRandom(match_test::Join({0.0f}, match_test::OnAim(143)));
        rt.Advance(500);
        rt.ScriptRandom(match_test::Join({0.0f}, match_test::OnAim(220)));
        rt.Advance(200);
        ASSERT_FALSE(form.Command1.Visible());
        EXPECT_TRUE(form.HasFocus());
        rt.ScriptRandom(match_test::SpotAtRest());
        rt.Advance(1500);
        ASSERT_TRUE(form.State().TakesInput());
        EXPECT_TRUE(form.Aim.Visible());
        rt.UseGenerator();
    }
}

// A keyboard turn as the player sees it: the orange cross around the aimed pixel, drawn
// over the pitch in whole logical pixels at both scales, and nowhere else.
TEST_F(Keyboard, TheAimIsAnOrangeCrossAroundTheAimedPixelAtBothScales) {
    Module1.TeamName[1] = "Honduras";
    match::Form1& form = Open();
    Key(Qt::Key_Right);
    AimAt(form, {105, 23});  // beside the keeper, right on the goal line
    const QImage one = Render(1);
    const QImage two = Render(2);
    std::vector<QPoint> cross;
    for (const platform::Marker::Offset& o : platform::Marker::Pixels()) {
        cross.push_back({105 + o.dx, 23 + o.dy});
    }
    ASSERT_EQ(cross.size(), 12u);
    int orange = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) orange += one.pixel(x, y) == kOrange ? 1 : 0;
    }
    EXPECT_EQ(orange, 12);
    for (const QPoint& p : cross) {
        SCOPED_TRACE(testing::Message() << p.x() << ", " << p.y());
        EXPECT_EQ(one.pixel(p), kOrange);
        for (int dy = 0; dy < 2; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
                EXPECT_EQ(two.pixel(2 * p.x() + dx, 2 * p.y() + dy), kOrange);
            }
        }
    }
    // The aimed pixel itself stays in sight: here the goal line.
    EXPECT_EQ(one.pixel(105, 23), one.pixel(90, 23));
    EXPECT_EQ(one.pixel(105, 24), form.widget()->palette().color(QPalette::WindowText).rgb());
    if (const char* folder = std::getenv("KICKMOOR_SCREENSHOTS")) {
        QDir().mkpath(folder);
        EXPECT_TRUE(one.save(QString(folder) + "/match_keyboard.png"));
        EXPECT_TRUE(two.save(QString(folder) + "/match_keyboard@2x.png"));
    }
}

}  // namespace
