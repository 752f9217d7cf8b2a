// Presses from a real X server on a window scaled by a fractional factor: the pointer
// reports device pixels, and the kick aims at the logical pixel they fall in, rounded
// as every press is. Run by scaled_press.sh under Xvfb with QT_SCALE_FACTOR set.

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "match_support.h"

namespace {

using match::PitchPoint;
using match_test::AimRecorder;

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The client area's top-left corner on the screen, in device pixels.
QPoint DeviceOrigin(xcb_connection_t* c, QWidget* window) {
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto* reply = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, id, screen->root, 0, 0), nullptr);
    const QPoint origin = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
    std::free(reply);
    return origin;
}

void PressAtDevicePixel(xcb_connection_t* c, QPoint at) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root,
                        static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y()), 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_flush(c);
}

class ScaledPresses : public match_test::MatchTest {};

TEST_F(ScaledPresses, APressKicksAtTheLogicalPixelUnderThePointer) {
    xcb_connection_t* c = Connection();
    ASSERT_NE(c, nullptr) << "needs the X11 platform";
    const char* factorText = std::getenv("QT_SCALE_FACTOR");
    ASSERT_NE(factorText, nullptr);
    const double factor = std::atof(factorText);
    auto form = std::make_unique<AimRecorder>(Exits());
    platform::Runtime::Dispatch([&] { form->Show(); });
    rt.Flush();
    QWidget* window = form->widget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_DOUBLE_EQ(window->devicePixelRatioF(), factor);
    const QPoint origin = DeviceOrigin(c, window);
    // Device pixels across two logical ones on the open pitch, and a few further off:
    // every fraction the factor gives, each aiming at the logical pixel it rounds to.
    std::vector<QPoint> offsets;
    for (int d = 0; d < 6; ++d) offsets.emplace_back(137 + d, 100 + d);
    offsets.emplace_back(31, 250);
    offsets.emplace_back(280, 40);
    for (const QPoint& offset : offsets) {
        SCOPED_TRACE(testing::Message() << "device offset " << offset.x() << ", " << offset.y());
        const PitchPoint expected{platform::RoundHalfEven(offset.x() / factor),
                                  platform::RoundHalfEven(offset.y() / factor)};
        form->aims.clear();
        PressAtDevicePixel(c, origin + offset);
        QElapsedTimer waited;
        waited.start();
        while (form->aims.empty() && waited.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        EXPECT_EQ(form->aims, (std::vector<PitchPoint>{expected}));
    }
}

}  // namespace
