// Mouse presses on the match window: where they aim and when they are ignored.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "match/form1.h"
#include "match_support.h"
#include "state/module1.h"

namespace {

using match::PitchPoint;
using state::Module1;

class Presses : public match_test::AimTest {
protected:
    // A press at a position that may be fractional, as a scaled screen reports it.
    static void PressAt(QWidget* widget, QPointF position, Qt::MouseButton button) {
        QMouseEvent press(QEvent::MouseButtonPress, position, widget->mapToGlobal(position), button,
                          button, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        // Qt reports the buttons still held after the event: the press names its own button there,
        // the release names none.
        QMouseEvent release(QEvent::MouseButtonRelease, position, widget->mapToGlobal(position),
                            button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }
};

TEST_F(Presses, AnyButtonOnThePitchAimsAtThePointer) {
    struct Row {
        const char* name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
    };
    const Row rows[] = {
        {"left", Qt::LeftButton, Qt::NoModifier},
        {"right", Qt::RightButton, Qt::NoModifier},
        {"middle", Qt::MiddleButton, Qt::NoModifier},
        {"left with shift and control", Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, so the comparison below also proves that a press gives exactly one
        // aim and its release adds none.
        form->aims.clear();
        QTest::mousePress(form->widget(), row.button, row.modifiers, QPoint(120, 10));
        QTest::mouseRelease(form->widget(), row.button, row.modifiers, QPoint(120, 10));
        EXPECT_EQ(form->aims, (std::vector<PitchPoint>{{120, 10}}));
    }
}

TEST_F(Presses, OnTheLabelsAimAtThePitchBeneath) {
    struct Row {
        const char* name;
        platform::Label* label;
        QPointF at;
        PitchPoint aim;
    };
    // The aim is the position in the label plus the label's own place in the window: the stars sit
    // at (152, 15), so (5, 3) on them aims at (157, 18).
    const Row rows[] = {
        {"shooter's name", &form->lbl2, {5, 3}, {157, 3}},
        {"stars", &form->lbl3, {5, 3}, {157, 18}},
        {"score", &form->lbl, {10, 5}, {14, 6}},
        // Added first, then rounded half to even: 10.5 + 4 = 14.5 gives 14, 5.5 + 1 = 6.5
        // gives 6 (rounding first would give 7).
        {"score, between pixels", &form->lbl, {10.5, 5.5}, {14, 6}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        form->aims.clear();
        // Sent as a hand-made event because QTest takes whole pixels only, and the last row needs
        // halves.
        PressAt(row.label->widget(), row.at, Qt::RightButton);
        EXPECT_EQ(form->aims, (std::vector<PitchPoint>{row.aim}));
    }
    form->aims.clear();
    QTest::mousePress(form->lbl2.widget(), Qt::LeftButton, {}, QPoint(5, 3));
    QTest::mouseRelease(form->lbl2.widget(), Qt::LeftButton, {}, QPoint(5, 3));
    EXPECT_EQ(form->aims, (std::vector<PitchPoint>{{157, 3}}));
}

// The Skip button covers the pitch beneath it for every mouse button: only its click
// skips, and no press on it ever kicks.
TEST_F(Presses, OnTheSkipButtonNeverAimAtThePitch) {
    // The button is hidden until a turn needs it, so the test shows it itself.
    form->Command1.SetVisible(true);
    QWidget* skip = form->Command1.widget();
    const QPoint inside(10, 8);
    // The same spot in window coordinates: with the button at (184, 232), (10, 8) becomes (194,
    // 240).
    const QPoint inWindow = skip->mapTo(form->widget(), inside);
    struct Row {
        const char* name;
        Qt::MouseButton button;
        bool throughTheWindow;
    };
    const Row rows[] = {
        {"right", Qt::RightButton, false},
        {"middle", Qt::MiddleButton, false},
        {"back", Qt::BackButton, false},
        {"right, through the window", Qt::RightButton, true},
        {"middle, through the window", Qt::MiddleButton, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        form->aims.clear();
        if (row.throughTheWindow) {
            // Through the window handle Qt itself picks the widget under the pointer, so this also
            // covers the delivery; the other branch hands the event straight to the button.
            QTest::mouseClick(form->widget()->windowHandle(), row.button, {}, inWindow);
        } else {
            PressAt(skip, inside, row.button);
        }
        EXPECT_TRUE(form->aims.empty());
        // No result showing means that these buttons did not skip the turn either.
        EXPECT_FALSE(form->State().ResultShowing());
    }
    form->aims.clear();
    QTest::mouseClick(skip, Qt::LeftButton, {}, inside);
    EXPECT_TRUE(form->aims.empty());
    EXPECT_TRUE(form->State().ResultShowing());  // the left click skips
}

TEST_F(Presses, FractionalPositionsRoundHalfToEven) {
    // Ties go to the even neighbour: 10.5 falls to 10 while 11.5 rises to 12. The second press has
    // no tie and rounds to the nearest, giving (100, 201).
    PressAt(form->widget(), {10.5, 11.5}, Qt::LeftButton);
    PressAt(form->widget(), {100.4, 200.6}, Qt::LeftButton);
    EXPECT_EQ(form->aims, (std::vector<PitchPoint>{{10, 12}, {100, 201}}));
}

TEST_F(Presses, IgnoredDuringTheBannerTheComputersTurnAndOnTheBanner) {
    // One press on the bare pitch and one on each of the three labels. Each leaves one aim when
    // input is taken, so the same presses serve for the refusals and for the final count of four.
    auto pressEverywhere = [&] {
        QTest::mousePress(form->widget(), Qt::LeftButton, {}, QPoint(120, 10));
        QTest::mousePress(form->lbl.widget(), Qt::LeftButton, {}, QPoint(10, 5));
        QTest::mousePress(form->lbl2.widget(), Qt::LeftButton, {}, QPoint(5, 3));
        QTest::mousePress(form->lbl3.widget(), Qt::LeftButton, {}, QPoint(5, 3));
    };
    form->Command1_Click();  // a skip: the banner shows
    ASSERT_TRUE(form->State().ResultShowing());
    ASSERT_TRUE(form->Label1.Visible());
    pressEverywhere();
    QTest::mousePress(form->Label1.widget(), Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_TRUE(form->aims.empty());

    // The random values must be scripted before the clock moves, because opening the turn draws
    // the ball's place from them. The player is side 0, so the turn after the skip is the
    // computer's.
    rt.ScriptRandom(match_test::SpotAtRest());
    rt.Advance(1500);  // the computer's turn opens
    ASSERT_TRUE(form->State().ComputerTurn());
    pressEverywhere();
    EXPECT_TRUE(form->aims.empty());

    // The computer's kick at goal and its banner: then the player's turn, no flag set.
    rt.ScriptRandom(match_test::Join({match_test::FloatFor(0, 15)}, match_test::OnAim(220)));
    // Half a second into its turn the computer kicks, using the five values scripted above: one
    // for the aim and four for a rise of 220.
    rt.Advance(500);
    ASSERT_TRUE(form->State().ResultShowing());
    rt.ScriptRandom(match_test::SpotAtRest());
    rt.Advance(1500);
    ASSERT_TRUE(form->State().TakesInput());
    // Even with no flag set, the banner takes its presses and passes none on.
    form->Label1.SetVisible(true);
    QTest::mousePress(form->Label1.widget(), Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_TRUE(form->aims.empty());
    pressEverywhere();
    // Proves that the earlier empty lists came from the state of the match and not from presses
    // that missed their widgets.
    EXPECT_EQ(form->aims.size(), 4u);
}

}  // namespace
