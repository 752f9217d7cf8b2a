// The whole game with the keyboard alone: from the launch notice, with Enter, through a
// single match and through a whole tournament to their final messages, the focus always
// where the player can see it.

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "access_support.h"
#include "support/game_driver.h"

namespace {

using access_test::ExpectFocusShown;
using access_test::Key;
using state::Module1;
using support::GameDriver;

// Moves the aim to `to`: Control steps 50 pixels, Shift 10, a plain arrow 1.
void AimTo(const match::Form1& m, std::int32_t x, std::int32_t y) {
    auto axis = [](std::int32_t d, Qt::Key less, Qt::Key more) {
        const Qt::Key key = d < 0 ? less : more;
        std::int32_t left = std::abs(d);
        for (; left >= 50; left -= 50) Key(key, Qt::ControlModifier);
        for (; left >= 10; left -= 10) Key(key, Qt::ShiftModifier);
        for (; left >= 1; left -= 1) Key(key);
    };
    axis(x - m.Aim.X(), Qt::Key_Left, Qt::Key_Right);
    axis(y - m.Aim.Y(), Qt::Key_Up, Qt::Key_Down);
    ASSERT_EQ(m.Aim.X(), x);
    ASSERT_EQ(m.Aim.Y(), y);
}

// One turn of the player, played four ways in turn: a kick at the goal; an approach and
// a kick at the goal, which costs a star; a short kick and Skip from its button; a short
// kick and S.
void PlayTurn(GameDriver& run, int turn) {
    auto& m = run.game->Match();
    // The first key of a match shows the aim; an arrow on a focused Skip brings the focus
    // back to the pitch.
    for (int i = 0; i < 2 && !m.Aim.Visible(); ++i) Key(Qt::Key_Up);
    ASSERT_TRUE(m.Aim.Visible());
    ASSERT_TRUE(m.HasFocus());
    EXPECT_EQ(m.Aim.X(), 116);
    EXPECT_EQ(m.Aim.Y(), 12);
    ExpectFocusShown(m);
    switch (turn % 4) {
        case 0:
            AimTo(m, 127, 5);
            Key(Qt::Key_Space);
            break;
        case 1:
            AimTo(m, 116, 150);
            Key(Qt::Key_Return);
            if (!run.PlayersTurn()) break;
            AimTo(m, 105, 5);
            Key(Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case 2:
        case 3:
            AimTo(m, 116, 190);
            Key(Qt::Key_Space);
            if (!run.PlayersTurn()) break;
            ASSERT_TRUE(m.Command1.Visible());
            if (turn % 4 == 2) {
                Key(Qt::Key_Tab);
                ASSERT_TRUE(m.Command1.HasFocus());
                EXPECT_FALSE(m.Aim.Visible());
                ExpectFocusShown(m);
                Key(Qt::Key_Space);
            } else {
                Key(Qt::Key_S);
            }
            EXPECT_EQ(m.Label1.Caption(), "skip shoot");
            break;
    }
    EXPECT_FALSE(run.PlayersTurn()) << "the turn did not end";
}

int PlayMatch(GameDriver& run) {
    int turns = 0;
    while (run.WaitForPlayersTurn()) {
        PlayTurn(run, turns++);
        if (testing::Test::HasFatalFailure() || turns > 200) break;
    }
    return turns;
}

TEST(KeyboardOnly, ASingleMatchFromTheLaunchNoticeToItsFinalMessage) {
    GameDriver run;
    auto& g = *run.game;
    ExpectFocusShown(g.Notice());
    ASSERT_TRUE(g.Notice().Command1.HasFocus());
    Key(Qt::Key_Return);
    ASSERT_TRUE(g.Menu().Visible());
    ExpectFocusShown(g.Menu());
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    ASSERT_TRUE(g.Menu().Command3.HasFocus());
    Key(Qt::Key_Space);
    ASSERT_TRUE(g.Setup().Visible());
    ExpectFocusShown(g.Setup());
    // The mode, the stars, then "start", three stops back.
    Key(Qt::Key_G);
    EXPECT_EQ(g.Setup().Label3.Caption(), "Game: To Win!");
    Key(Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(g.Setup().Label3.Caption(), "Game: 5 shoots");
    EXPECT_TRUE(Module1.FiveShotsMode);
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Tab);
    ASSERT_TRUE(g.Setup().Command4.HasFocus());
    Key(Qt::Key_Space);
    EXPECT_EQ(g.Setup().Label2.Caption(), "Use bonus: 4");
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(g.Setup().Command1.HasFocus());
    ExpectFocusShown(g.Setup());
    Key(Qt::Key_Return);
    ASSERT_TRUE(g.Match().Visible());
    ExpectFocusShown(g.Match());

    EXPECT_EQ(PlayMatch(run), 5);
    ASSERT_EQ(run.rt.Messages().size(), 1u);
    const std::string& message = run.rt.Messages()[0].prompt;
    EXPECT_TRUE(message == "Game draw" || message == "Honduras win!" ||
                message == Module1.TeamName[2] + " win!")
        << message;
    EXPECT_FALSE(g.Match().Visible());
    ASSERT_TRUE(g.Menu().Visible());
    ExpectFocusShown(g.Menu());
    EXPECT_FALSE(run.rt.Ended());
}

TEST(KeyboardOnly, AWholeTournamentFromTheLaunchNoticeToItsFinalMessage) {
    GameDriver run;
    auto& g = *run.game;
    Key(Qt::Key_Return);
    ASSERT_TRUE(g.Menu().Command1.HasFocus());
    Key(Qt::Key_Return);
    auto& t = g.Tournament();
    ASSERT_TRUE(t.Visible());
    for (int tour = 1; tour <= 5; ++tour) {
        SCOPED_TRACE(testing::Message() << "tour " << tour);
        ExpectFocusShown(t);
        ASSERT_TRUE(t.Command1.HasFocus());
        Key(Qt::Key_Return);  // Begin tour
        ASSERT_TRUE(g.Match().Visible());
        ExpectFocusShown(g.Match());
        EXPECT_GE(PlayMatch(run), 1);
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(t.Visible());
        ExpectFocusShown(t);
        EXPECT_EQ(t.Label1.Caption(), "Tour #" + std::to_string(tour));
        Key(Qt::Key_Space);  // End tour
    }
    ASSERT_EQ(run.rt.Messages().size(), 6u);
    EXPECT_EQ(
        run.rt.Messages().back().prompt,
        "Tournament is over! Your result: " + std::to_string(Module1.Standings[0][1]) + " place");
    EXPECT_TRUE(run.rt.Ended());
}

// The setup window's mode link takes no focus and keeps the tab order as it is: G, alone
// or with Alt, flips the mode from whichever control has the focus.
TEST(KeyboardOnly, GFlipsTheGameModeFromEveryStopOfTheSetupWindow) {
    GameDriver run;
    auto& g = *run.game;
    Key(Qt::Key_Return);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Return);
    auto& s = g.Setup();
    ASSERT_TRUE(s.Visible());
    bool fiveShots = Module1.FiveShotsMode;
    for (int stop = 0; stop < 6; ++stop) {
        SCOPED_TRACE(testing::Message() << "stop " << stop);
        for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::AltModifier}) {
            Key(Qt::Key_G, modifiers);
            fiveShots = !fiveShots;
            EXPECT_EQ(Module1.FiveShotsMode, fiveShots);
            EXPECT_EQ(s.Label3.Caption(), fiveShots ? "Game: 5 shoots" : "Game: To Win!");
        }
        // Control+G is no access key.
        Key(Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(Module1.FiveShotsMode, fiveShots);
        Key(Qt::Key_Tab);
    }
    EXPECT_TRUE(s.Command1.HasFocus()) << "the tab order changed";
    EXPECT_EQ(s.Label2.Caption(), "Use bonus: 2") << "G pressed a button";
    EXPECT_EQ(s.Check1.Value(), 0) << "G ticked the box";
}

}  // namespace

// Once any key has been used in the run, every window shows its focused control's focus
// frame from the moment it opens, whether the key or a click opened it; a player who only
// clicks sees no frame.
TEST(KeyboardOnly, AfterAnyKeyEveryWindowOpensWithItsFocusFrameShown) {
    struct Seen {
        QImage menuButton;
        QImage startButton;
    };
    auto play = [](bool firstByKey) {
        GameDriver run;
        auto& g = *run.game;
        if (firstByKey) {
            Key(Qt::Key_Return);
        } else {
            QTest::mouseClick(g.Notice().Command1.widget(), Qt::LeftButton);
        }
        Seen seen;
        QApplication::processEvents();
        EXPECT_TRUE(g.Menu().Command1.HasFocus());
        seen.menuButton = g.Menu().Command1.widget()->grab().toImage();
        // The setup window opened by a click, after the key.
        QTest::mouseClick(g.Menu().Command3.widget(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(g.Setup().Command1.HasFocus());
        seen.startButton = g.Setup().Command1.widget()->grab().toImage();
        return seen;
    };
    const Seen byMouse = play(false);
    const Seen byKey = play(true);
    ASSERT_EQ(byMouse.menuButton.size(), byKey.menuButton.size());
    EXPECT_NE(byMouse.menuButton, byKey.menuButton) << "no focus frame after the key";
    EXPECT_NE(byMouse.startButton, byKey.startButton) << "no focus frame in the next window";
    // Two runs by the mouse alone look the same: the difference is the frame.
    const Seen again = play(false);
    EXPECT_EQ(again.menuButton, byMouse.menuButton);
    EXPECT_EQ(again.startButton, byMouse.startButton);
}
