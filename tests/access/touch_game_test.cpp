// A single match played by taps alone, and a match played with the mouse alone that never
// shows the keyboard's aim.

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "access_support.h"
#include "support/game_driver.h"

namespace {

using access_test::Tap;
using access_test::TapAt;
using state::Module1;
using support::GameDriver;

// Each tap must reach a visible window, so the visibility of the next window is asserted before
// anything in it is tapped.
TEST(TouchOnly, ASingleMatchFromTheLaunchNoticeToItsFinalMessage) {
    GameDriver run;
    auto& g = *run.game;
    Tap(g.Notice(), g.Notice().Command1);
    ASSERT_TRUE(g.Menu().Visible());
    Tap(g.Menu(), g.Menu().Command3);
    ASSERT_TRUE(g.Setup().Visible());
    // Two taps flip the mode to "To Win!" and back, which leaves the match at 5 shoots; the turn
    // count at the end rests on that.
    Tap(g.Setup(), g.Setup().Label3);
    EXPECT_EQ(g.Setup().Label3.Caption(), "Game: To Win!");
    Tap(g.Setup(), g.Setup().Label3);
    EXPECT_EQ(g.Setup().Label3.Caption(), "Game: 5 shoots");
    Tap(g.Setup(), g.Setup().Command3);
    EXPECT_EQ(g.Setup().Label2.Caption(), "Use bonus: 3");
    Tap(g.Setup(), g.Setup().Check1);
    EXPECT_EQ(g.Setup().Check1.Value(), 1);
    Tap(g.Setup(), g.Setup().Command1);
    auto& m = g.Match();
    ASSERT_TRUE(m.Visible());

    int turns = 0;
    int skips = 0;
    while (run.WaitForPlayersTurn() && turns < 100) {
        // Read before the tap, so that a kick shows as a rise in the count even when the turn
        // stays with the player.
        const std::int64_t draws = run.rt.Draws();
        if (turns % 2 == 0) {
            TapAt(m, {127.5, 4.5});
        } else {
            // A short kick may leave the turn open, and then Skip has to end it. If the kick ends
            // the turn by itself, no skip is counted.
            TapAt(m, {116.5, 190.5});  // short
            EXPECT_GT(run.rt.Draws(), draws) << "the tap did not kick";
            if (run.PlayersTurn()) {
                ASSERT_TRUE(m.Command1.Visible());
                Tap(m, m.Command1);
                EXPECT_EQ(m.Label1.Caption(), "skip shoot");
                ++skips;
            }
        }
        EXPECT_GT(run.rt.Draws(), draws) << "the tap did not kick";
        EXPECT_FALSE(run.PlayersTurn()) << "the turn did not end";
        ++turns;
    }
    EXPECT_EQ(turns, 5);
    // Turns run from 0 to 4, so only turns 1 and 3 can skip; one of them is enough, as a kick may
    // end its turn without Skip.
    EXPECT_GE(skips, 1);
    ASSERT_EQ(run.rt.Messages().size(), 1u);
    const std::string& message = run.rt.Messages()[0].prompt;
    EXPECT_TRUE(message == "Game draw" || message == Module1.TeamName[1] + " win!" ||
                message == Module1.TeamName[2] + " win!")
        << message;
    EXPECT_TRUE(g.Menu().Visible());
    EXPECT_FALSE(m.Aim.Visible());
}

// Counts the pixels of the aim's orange in the match window as it looks now.
int OrangePixels(const match::Form1& m) {
    QImage image(m.widget()->size(), QImage::Format_RGB32);
    m.widget()->render(&image);
    int orange = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only the exact colour counts: a blended edge pixel of another shade adds nothing.
            orange += image.pixel(x, y) == qRgb(255, 128, 0) ? 1 : 0;
        }
    }
    return orange;
}

// Keys used in the other windows do not count: the aim belongs to the match window.
TEST(MouseOnly, AMatchNeverShowsTheAim) {
    GameDriver run;
    auto& g = *run.game;
    access_test::Key(Qt::Key_Return);
    QTest::mouseClick(g.Menu().Command3.widget(), Qt::LeftButton);
    QTest::mouseClick(g.Setup().Command1.widget(), Qt::LeftButton);
    auto& m = g.Match();
    ASSERT_TRUE(m.Visible());
    int turns = 0;
    int looks = 0;
    while (m.Visible() && turns < 100) {
        // Looked at on every pass, before the player acts and after each step of 50 while waiting,
        // so an aim shown between turns is caught too.
        EXPECT_EQ(OrangePixels(m), 0);
        EXPECT_FALSE(m.Aim.Visible());
        ++looks;
        if (!run.PlayersTurn()) {
            run.rt.Advance(50);
            continue;
        }
        const QPoint at = turns % 2 == 0 ? QPoint(127, 5) : QPoint(116, 190);
        QTest::mousePress(m.widget(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(m.widget(), Qt::LeftButton, {}, at);
        if (run.PlayersTurn()) {
            // A look in the middle of a turn, after the short kick and before Skip ends it, which
            // the look at the top of the loop would miss.
            EXPECT_EQ(OrangePixels(m), 0);
            QTest::mouseClick(m.Command1.widget(), Qt::LeftButton);
        }
        ++turns;
    }
    EXPECT_EQ(turns, 5);
    // The five turns give only five looks, so at least 46 must come from the waiting steps; this
    // proves the match was watched between turns.
    EXPECT_GT(looks, 50);
    EXPECT_EQ(run.rt.Messages().size(), 1u);
}

}  // namespace
