#pragma once

// Plays the whole game with the keyboard alone or with taps alone, as a player without a
// mouse would: keys go to the window that has the focus, taps to a point of a window.

#include <QApplication>
#include <QGuiApplication>
#include <QPointingDevice>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/game.h"
#include "match/form1.h"
#include "menus/form2.h"
#include "menus/frm0.h"
#include "menus/frm_spl.h"
#include "platform/runtime.h"
#include "platform/virtual_runtime.h"
#include "state/module1.h"
#include "tournament/frmt.h"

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

// A fresh run of the program: the shared state at its start values, the launch notice
// open.
class GameRun {
public:
    GameRun() {
        state::Module1 = {};
        rt.OnFault([](const std::string& message) { ADD_FAILURE() << message; });
        game = std::make_unique<app::Game>();
        platform::Runtime::Dispatch([this] { game->Start(); });
        rt.Flush();
    }
    ~GameRun() { game.reset(); }

    bool PlayersTurn() {
        auto& m = game->Match();
        return m.Visible() && m.State().TakesInput() &&
               state::Module1.SideTeam[m.State().Side()] == 1;
    }

    // Lets the virtual time run until the player's turn opens. Returns false once the
    // match window has gone.
    bool WaitForPlayersTurn() {
        auto& m = game->Match();
        for (int step = 0; step < 10000 && !rt.Ended(); ++step) {
            if (!m.Visible()) return false;
            if (PlayersTurn()) return true;
            rt.Advance(50);
        }
        return false;
    }

    platform::VirtualRuntime rt;
    std::unique_ptr<app::Game> game;
};

}  // namespace access_test
