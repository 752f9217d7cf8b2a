#pragma once

// Plays the whole game with the keyboard alone or with taps alone, as a player without a
// mouse would: keys go to the window that has the focus, taps to a point of a window.
// The game itself is tests/support's driver.

#include <QApplication>
#include <QGuiApplication>
#include <QPointingDevice>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/runtime.h"

namespace access_test {

// A key as the desktop delivers it: to the window that has the focus, which gives it to
// its focused control or, with none, takes it itself.
inline void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QApplication::processEvents();
    QWindow* window = QGuiApplication::focusWindow();
    ASSERT_NE(window, nullptr) << "no window has the focus";
    QTest::keyClick(window, key, modifiers);
}

// The focus is somewhere the player can see it: on a shown control of the shown window,
// or on the window itself, which then takes the keys.
inline void ExpectFocusShown(const platform::Form& form) {
    QApplication::processEvents();
    ASSERT_TRUE(form.Visible());
    ASSERT_NE(QGuiApplication::focusWindow(), nullptr);
    EXPECT_EQ(QGuiApplication::focusWindow(), form.widget()->windowHandle());
    if (QWidget* focus = QApplication::focusWidget()) {
        EXPECT_TRUE(focus->isVisible());
        EXPECT_EQ(focus->window(), form.widget());
    }
}

inline QPointingDevice* TouchScreen() {
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

// A finger put down and lifted at one point of a window's client area.
inline void TapAt(const platform::Form& form, QPointF at) {
    QWidget* window = form.widget();
    const QPointF global = window->mapToGlobal(at);
    for (const QEventPoint::State state :
         {QEventPoint::State::Pressed, QEventPoint::State::Released}) {
        qt_handleTouchEvent(window->windowHandle(), TouchScreen(),
                            {QEventPoint(1, state, at, global)});
    }
}

// A tap on the middle of a control.
inline void Tap(const platform::Form& form, const platform::Control& control) {
    const platform::Rect r = control.Bounds();
    TapAt(form, QPointF(r.left + r.width / 2.0, r.top + r.height / 2.0));
}

}  // namespace access_test
