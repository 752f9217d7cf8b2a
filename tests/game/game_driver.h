#pragma once

// Drives the whole game in the virtual clock through real clicks, presses and key
// presses on the real windows, as a player would.

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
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

namespace gametest {

inline void Click(const platform::Control& control) {
    QTest::mouseClick(control.widget(), Qt::LeftButton);
}

inline void PressAt(const platform::Form& form, int x, int y,
                    Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(form.widget(), button, {}, QPoint(x, y));
    QTest::mouseRelease(form.widget(), button, {}, QPoint(x, y));
}

inline void CloseBox(const platform::Form& form) {
    QCloseEvent event;
    QApplication::sendEvent(form.widget(), &event);
}

inline int VisibleForms() {
    int visible = 0;
    for (platform::Form* form : platform::Form::AllForms()) visible += form->Visible() ? 1 : 0;
    return visible;
}

// A fresh run of the program: shared state at its start values, the launch notice open.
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

    void Launch() { Click(game->Notice().Command1); }
    void StartSingleMatchSetup() { Click(game->Menu().Command3); }
    void StartMatchFromSetup() { Click(game->Setup().Command1); }

    // The centre of the ball, where a kick starts.
    int BallX() { return game->Match().Shape2.Left() + 3; }
    int BallY() { return game->Match().Shape2.Top() + 3; }

    bool PlayersTurn() {
        auto& m = game->Match();
        return m.Visible() && !m.State().ResultShowing() && !m.State().ComputerTurn() &&
               state::Module1.SideTeam[m.State().Side()] == 1;
    }

    // Waits, in steps of the virtual clock, until it is the player's turn or the match
    // window has gone. Returns false when the match is over.
    bool WaitForPlayersTurn() {
        auto& m = game->Match();
        for (int step = 0; step < 10000 && !rt.Ended(); ++step) {
            if (!m.Visible()) return false;
            if (PlayersTurn()) return true;
            rt.Advance(50);
        }
        return false;
    }

    // One turn of the player: `starsToSpend` short approach kicks first (each after the
    // first kick costs a star), then a kick at the goal.
    void PlayTurn(int starsToSpend) {
        auto& m = game->Match();
        for (int kick = 0; kick < starsToSpend + 1 && PlayersTurn(); ++kick) {
            const bool last = kick == starsToSpend;
            if (last) {
                // The scatter only strays to the left: aim at the right post.
                PressAt(m, 134, 23);
            } else {
                // An approach: a kick never carries beyond its target's row by half the
                // rise, so from the lower pitch it stops short of the goal line.
                PressAt(m, 116, 100);
            }
        }
    }

    // Plays the player's turns with `plan(turnOfPlayer)` stars to spend in each, until the
    // match window closes. Returns the number of the player's turns.
    int PlayMatch(const std::function<int(int)>& plan) {
        int turns = 0;
        while (WaitForPlayersTurn()) {
            PlayTurn(plan(turns));
            ++turns;
        }
        return turns;
    }

    // Scores nothing: a free short kick, then Skip.
    void SkipMatch() {
        auto& m = game->Match();
        while (WaitForPlayersTurn()) {
            if (!m.State().ShotTaken()) PressAt(m, 116, BallY() - 12);
            if (PlayersTurn()) Click(m.Command1);
        }
    }

    platform::VirtualRuntime rt;
    std::unique_ptr<app::Game> game;
};

}  // namespace gametest
