// Taps on a touch screen: the toolkit turns a tap nobody takes as touch into a press of
// the left button, so a tap aims, skips and is ignored exactly as a press is.

#include <QPointingDevice>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "match/form1.h"
#include "match_support.h"
#include "state/module1.h"

namespace {

using match::PitchPoint;

QPointingDevice* TouchScreen() {
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

// A tap at a point of the window, which may fall between pixels as a scaled touch screen
// reports it: the finger goes down and comes up on the same spot.
void TapAt(QWidget* window, QPointF at) {
    const QPointF global = window->mapToGlobal(at);
    for (const QEventPoint::State state :
         {QEventPoint::State::Pressed, QEventPoint::State::Released}) {
        qt_handleTouchEvent(window->windowHandle(), TouchScreen(),
                            {QEventPoint(1, state, at, global)});
    }
}

class Taps : public match_test::AimTest {
protected:
    void SetUp() override {
        AimTest::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->widget()));
    }
};

TEST_F(Taps, OnThePitchAndItsLabelsAimAtTheTapRoundedHalfToEven) {
    struct Row {
        const char* name;
        QPointF at;
        PitchPoint aim;
    };
    const Row rows[] = {
        {"on the pitch", {120, 10}, {120, 10}},
        {"between pixels", {100.5, 61.5}, {100, 62}},
        {"between pixels on the score", {10.5, 11.5}, {10, 12}},
        {"on the shooter's name", {157, 3}, {157, 3}},
        {"on the stars, between pixels", {157.5, 18.5}, {158, 18}},
        {"on the score", {14, 6}, {14, 6}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        form->aims.clear();
        TapAt(form->widget(), row.at);
        EXPECT_EQ(form->aims, (std::vector<PitchPoint>{row.aim}));
    }
    // The toolkit's own touch sequence, whole pixels only.
    form->aims.clear();
    QTest::touchEvent(form->widget(), TouchScreen()).press(0, QPoint(200, 150));
    QTest::touchEvent(form->widget(), TouchScreen()).release(0, QPoint(200, 150));
    EXPECT_EQ(form->aims, (std::vector<PitchPoint>{{200, 150}}));
}

TEST_F(Taps, OnSkipSkipAndNoTapCountsWhileTheBannerShows) {
    form->Command1.SetVisible(true);
    const QRect skip = form->Command1.widget()->geometry();
    TapAt(form->widget(), QPointF(skip.center()));
    EXPECT_TRUE(form->aims.empty()) << "a tap on Skip aimed at the pitch beneath";
    ASSERT_TRUE(form->State().ResultShowing());
    EXPECT_EQ(form->Label1.Caption(), "skip shoot");
    for (const QPointF at : {QPointF(120, 10), QPointF(120, 115), QPointF(157, 3)}) {
        TapAt(form->widget(), at);
    }
    EXPECT_TRUE(form->aims.empty()) << "a tap counted while the banner showed";
    // Even with no flag set, the banner takes its taps and passes none on.
    rt.ScriptRandom(match_test::SpotAtRest());
    rt.Advance(1500);
    rt.ScriptRandom(match_test::Join({match_test::FloatFor(0, 15)}, match_test::OnAim(220)));
    rt.Advance(500);
    rt.ScriptRandom(match_test::SpotAtRest());
    rt.Advance(1500);
    ASSERT_TRUE(form->State().TakesInput());
    form->Label1.SetVisible(true);
    TapAt(form->widget(), {120, 115});
    EXPECT_TRUE(form->aims.empty()) << "a tap on the banner aimed at the pitch beneath";
    TapAt(form->widget(), {120, 150});
    EXPECT_EQ(form->aims, (std::vector<PitchPoint>{{120, 150}}));
}

}  // namespace
