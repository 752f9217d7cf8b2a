#include "platform/drawn.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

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

// A change repaints only what the element left and what it takes. What is on screen
// after any change must still be the whole picture painted afresh: nothing is left
// behind where an element was, and nothing it moved to is missed.
TEST(DrawnElements, WhatIsOnScreenAfterAChangeIsTheWholePicture) {
    VirtualRuntime rt;
    Sketch sketch;
    QWidget* window = sketch.widget();
    sketch.Show();
    rt.Flush();
    // The screen of the offscreen platform shows the window's backing store, which only
    // the repainted regions change.
    auto onScreen = [&] {
        QApplication::processEvents();
        return window->screen()
            ->grabWindow(window->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    auto afresh = [&] { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    ASSERT_EQ(onScreen(), afresh());
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"ball moved", [&] { sketch.ball.SetLeft(40); }},
        {"ball moved down", [&] { sketch.ball.SetTop(30); }},
        {"line moved", [&] { sketch.slant.SetPoints(5, 30, 50, 12); }},
        {"line end moved", [&] { sketch.slant.SetEnd(58, 39); }},
        {"line hidden", [&] { sketch.level.SetVisible(false); }},
        {"line shown", [&] { sketch.level.SetVisible(true); }},
        {"frame recoloured", [&] { sketch.frame.SetBorderColor(kBlue); }},
        {"ball hidden and moved",
         [&] {
             sketch.ball.SetVisible(false);
             sketch.ball.SetLeft(3);
         }},
        {"ball shown", [&] { sketch.ball.SetVisible(true); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(onScreen(), afresh());
    }
}

}  // namespace
