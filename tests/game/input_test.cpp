// Real input on a real desktop arrives in batches: the X server queues a key pressed
// with a click, and the toolkit makes a double click of two quick presses whichever
// windows they reach. None of it may reach a window the game has hidden.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "support/game_driver.h"
#include "support/input.h"

namespace {

using state::Module1;
using support::Click;
using support::GameDriver;
using support::PressAt;

// A key the X server queued behind a click: it was typed while the clicked button, which
// takes the focus with the press, was still on screen, so it is addressed to that button.
void QueuedKey(const platform::Control& focused, Qt::Key key) {
    QTest::keyClick(focused.widget(), key);
}

// The second press of a double click as the toolkit delivers it to the window now under
// the pointer: a double-click event, never a press, then the release. From a touch
// screen, it is the mouse event the toolkit makes of a second quick tap (Qt 6.8 does).
void SecondHalfOfDoubleClick(
    const platform::Form& form, QPoint at,
    const QPointingDevice* device = QPointingDevice::primaryPointingDevice()) {
    QWidget* window = form.widget();
    QWidget* target = window->childAt(at) ? window->childAt(at) : window;
    const QPoint local = target->mapFrom(window, at);
    QMouseEvent twice(QEvent::MouseButtonDblClick, local, target->mapToGlobal(local),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, device);
    QApplication::sendEvent(target, &twice);
    QMouseEvent release(QEvent::MouseButtonRelease, local, target->mapToGlobal(local),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier, device);
    QApplication::sendEvent(target, &release);
}

QPoint Centre(const platform::Control& control) {
    const platform::Rect r = control.Bounds();
    return QPoint(r.left + r.width / 2, r.top + r.height / 2);
}

TEST(QueuedInput, AKeyBehindBeginTourLeavesTheTourCycleWhole) {
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Space ? "Space" : "Return");
        GameDriver run;
        run.Launch();
        Click(run.game->Menu().Command1);
        auto& t = run.game->Tournament();
        for (int tour = 1; tour <= 5; ++tour) {
            SCOPED_TRACE(testing::Message() << "tour " << tour);
            Click(t.Command1);
            QueuedKey(t.Command1, key);
            ASSERT_TRUE(run.game->Match().Visible());
            ASSERT_FALSE(t.Visible());
            EXPECT_EQ(t.Tour(), tour);
            run.SkipMatch();
            ASSERT_TRUE(t.Visible());
            EXPECT_EQ(t.Label1.Caption(), "Tour #" + std::to_string(tour));
            EXPECT_EQ(t.Label2.Caption().rfind("  Tour #" + std::to_string(tour) + " results:", 0),
                      0u);
            Click(t.Command1);
        }
        ASSERT_EQ(run.rt.Messages().size(), 6u);
        EXPECT_EQ(run.rt.Messages().back().prompt,
                  "Tournament is over! Your result: " + std::to_string(Module1.Standings[0][1]) +
                      " place");
        EXPECT_TRUE(run.rt.Ended());
    }
}

TEST(QueuedInput, ADoubleClickThatOpensTheMatchDoesNotKickInIt) {
    enum class Opener { Start, BeginTour };
    struct Row {
        const char* name;
        Opener opener;
    };
    const Row rows[] = {{"start", Opener::Start}, {"Begin tour", Opener::BeginTour}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameDriver run;
        run.Launch();
        if (row.opener == Opener::Start) {
            run.StartSingleMatchSetup();
            run.StartMatchFromSetup();
        } else {
            Click(run.game->Menu().Command1);
            Click(run.game->Tournament().Command1);
        }
        auto& m = run.game->Match();
        ASSERT_TRUE(run.PlayersTurn());
        const auto draws = run.rt.Draws();
        const QPoint pitch(116, 100);
        SecondHalfOfDoubleClick(m, pitch);
        EXPECT_EQ(run.rt.Draws(), draws) << "the double click kicked";
        // The player's own press right after the window opened is a kick, and a double
        // click made on the pitch itself is two.
        PressAt(m, pitch.x(), pitch.y());
        const auto afterPress = run.rt.Draws();
        EXPECT_GT(afterPress, draws);
        ASSERT_TRUE(run.PlayersTurn());
        SecondHalfOfDoubleClick(m, QPoint(run.BallX(), run.BallY() - 12));
        EXPECT_GT(run.rt.Draws(), afterPress);
    }
}

// Two quick taps make a double click of the second just as two clicks do, but a tapper
// aims each tap at what is on screen: a second tap on a window that has just opened is
// a tap on it, where a mouse's second click there is the tail of the one before.
TEST(QueuedInput, ASecondQuickTapOnAJustOpenedWindowIsATap) {
    static QPointingDevice* const touchScreen = QTest::createTouchDevice();
    enum class Target { MenuSingleMatch, Pitch };
    struct Row {
        const char* name;
        Target target;
        const QPointingDevice* device;
        bool counts;
    };
    const Row rows[] = {
        {"mouse on the menu's Single Match", Target::MenuSingleMatch,
         QPointingDevice::primaryPointingDevice(), false},
        {"finger on the menu's Single Match", Target::MenuSingleMatch, touchScreen, true},
        {"finger on the pitch", Target::Pitch, touchScreen, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameDriver run;
        run.Launch();
        auto& g = *run.game;
        ASSERT_TRUE(g.Menu().Visible());
        if (row.target == Target::MenuSingleMatch) {
            SecondHalfOfDoubleClick(g.Menu(), Centre(g.Menu().Command3), row.device);
            EXPECT_EQ(g.Setup().Visible(), row.counts);
            EXPECT_EQ(g.Menu().Visible(), !row.counts);
        } else {
            run.StartSingleMatchSetup();
            run.StartMatchFromSetup();
            ASSERT_TRUE(run.PlayersTurn());
            const auto draws = run.rt.Draws();
            SecondHalfOfDoubleClick(g.Match(), QPoint(116, 100), row.device);
            EXPECT_EQ(run.rt.Draws() > draws, row.counts);
        }
    }
}

// The focus as the desktop has it once the window system has told the toolkit which
// window is active.
QWidget* Focus() {
    QApplication::processEvents();
    return QApplication::focusWidget();
}

// The key goes where the focus is, as on a desktop.
void KeyToFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = Focus();
    ASSERT_NE(focus, nullptr) << "no control has the focus";
    QTest::keyClick(focus, key, modifiers);
}

TEST(KeyboardPresses, EnterOnAFocusedButtonPressesIt) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                {"Enter on the keypad", Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        GameDriver run;
        auto& g = *run.game;
        // The notice opens with its button focused, so Enter starts the game.
        ASSERT_EQ(Focus(), g.Notice().Command1.widget());
        KeyToFocus(key.key, key.modifiers);
        ASSERT_TRUE(g.Menu().Visible());
        EXPECT_FALSE(g.Notice().Visible());
        // "Single Match" is two stops on from "New tournament".
        KeyToFocus(Qt::Key_Tab);
        KeyToFocus(Qt::Key_Tab);
        ASSERT_EQ(Focus(), g.Menu().Command3.widget());
        KeyToFocus(key.key, key.modifiers);
        ASSERT_TRUE(g.Setup().Visible());
        ASSERT_EQ(Focus(), g.Setup().Command1.widget());
        KeyToFocus(key.key, key.modifiers);
        EXPECT_TRUE(g.Match().Visible());
        EXPECT_FALSE(g.Setup().Visible());
        // Held down, Enter presses once.
        run.SkipMatch();
        ASSERT_TRUE(g.Menu().Visible());
        g.Menu().Command1.widget()->setFocus();
        QTest::keyPress(Focus(), key.key, key.modifiers);
        ASSERT_TRUE(g.Tournament().Visible());
        QKeyEvent repeat(QEvent::KeyPress, key.key, key.modifiers, QString(), true);
        QApplication::sendEvent(g.Tournament().Command1.widget(), &repeat);
        EXPECT_EQ(g.Tournament().Tour(), 0) << "an auto-repeated Enter began a tour";
        KeyToFocus(key.key, key.modifiers);
        EXPECT_EQ(g.Tournament().Tour(), 1);
        EXPECT_TRUE(g.Match().Visible());
    }
}

}  // namespace
