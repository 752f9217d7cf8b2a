#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

#include "tour_cycle_test.h"

namespace {

using tournament_test::TourCycle;

// The picture of the window that the documentation shows, taken from the real widget
// after three tours. It is written beside the test program; with
// KICKMOOR_SCREENSHOT_DIR set it is written there too. The documented one is taken at a
// device-pixel ratio of 2, for sharp type:
// QT_SCALE_FACTOR=2 KICKMOOR_SCREENSHOT_DIR=docs/screenshots, running only this test.
TEST_F(TourCycle, ScreenshotAfterThreeTours) {
    Open();
    BeginTour({4, 1, 2, 2});
    ReturnFromMatch(3, 2, 2, 1);
    Click();
    BeginTour({5, 0, 1, 3});
    ReturnFromMatch(1, 1, 3, 2);
    Click();
    BeginTour({2, 3, 0, 1});
    ReturnFromMatch(4, 2, 1, 0);
    ASSERT_TRUE(t.Visible());
    ASSERT_EQ(t.Command1.Caption(), "End tour");

    const QImage image = t.widget()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.deviceIndependentSize().toSize(), QSize(240, 275));
    EXPECT_TRUE(image.save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tournament.png"))));
    if (const char* dir = std::getenv("KICKMOOR_SCREENSHOT_DIR"); dir && *dir) {
        QDir().mkpath(QString::fromUtf8(dir));
        EXPECT_TRUE(
            image.save(QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("tournament.png"))));
    }
}

}  // namespace
