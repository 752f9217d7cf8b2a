#include "platform/drawn.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/form.h"
#include "platform/virtual_runtime.h"

namespace {

using namespace platform;

struct Sketch : Form {
    Sketch() : Form("Sketch", 60, 40) {}
    Shape frame{*this, ShapeKind::Rectangle, Rect{2, 1, 9, 6}};
    Shape ball{*this, ShapeKind::Circle, Rect{20, 20, 5, 5}};
    Line level{*this, 0, 10, 59, 10};
    Line slant{*this, 30, 38, 57, 3};
};

QImage Render(QWidget* widget, int ratio) {
    QImage image(widget->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    widget->render(&image);
    return image;
}

TEST(DrawnElements, WholePixelsAtOneAndExactlyDoubledAtTwo) {
    VirtualRuntime rt;
    Sketch sketch;
    sketch.ball.SetBorderColor(kRed);
    const QImage one = Render(sketch.widget(), 1);
    const QImage two = Render(sketch.widget(), 2);
    const QColor text = sketch.widget()->palette().color(QPalette::WindowText);

    // The frame's outline covers x 2..10 and y 1..6; its inside is untouched.
    EXPECT_EQ(one.pixelColor(2, 1), text);
    EXPECT_EQ(one.pixelColor(10, 6), text);
    EXPECT_NE(one.pixelColor(5, 3), text);
    // The 5 x 5 ball: corners left out, a ring of pixels around an empty middle.
    EXPECT_EQ(one.pixelColor(22, 20), QColor(Qt::red));
    EXPECT_EQ(one.pixelColor(20, 22), QColor(Qt::red));
    EXPECT_NE(one.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_NE(one.pixelColor(22, 22), QColor(Qt::red));
    // A slanted line reaches both of its end points.
    EXPECT_EQ(one.pixelColor(30, 38), text);
    EXPECT_EQ(one.pixelColor(57, 3), text);

    for (int y = 0; y < two.height(); ++y) {
        for (int x = 0; x < two.width(); ++x) {
            ASSERT_EQ(two.pixelColor(x, y), one.pixelColor(x / 2, y / 2)) << x << "," << y;
        }
    }
}

}  // namespace
