#pragma once

// A whole run of the game in the virtual clock, played through real presses and clicks
// on the real windows (offscreen), for the engine benchmarks. Needs a QApplication.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <cstdio>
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

namespace bench {

// Whether the windows are painted as the game goes, as a player's screen would be.
enum class Painting { Off, On };

// The offscreen platform warns at every window shown; that is no news here.
inline void QuietOffscreen() {
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (message == QLatin1String("This plugin does not support raise()")) return;
            if (previous) previous(type, context, message);
        });
}

[[noreturn]] inline void Fail(const std::string& message) {
    std::fprintf(stderr, "bench: %s\n", message.c_str());
    std::exit(1);
}

inline void Click(const platform::Control& control) {
    QTest::mouseClick(control.widget(), Qt::LeftButton);
}

inline void PressAt(const platform::Form& form, int x, int y) {
    QTest::mousePress(form.widget(), Qt::LeftButton, {}, QPoint(x, y));
    QTest::mouseRelease(form.widget(), Qt::LeftButton, {}, QPoint(x, y));
}

// One run of the program, from its launch notice to the main menu.
class Session {
public:
    explicit Session(Painting painting) : m_painting(painting) {
        state::Module1 = {};
        rt.OnFault([](const std::string& message) { Fail(message); });
        game = std::make_unique<app::Game>();
        platform::Runtime::Dispatch([this] { game->Start(); });
        rt.Flush();
        Paint();
        Click(game->Notice().Command1);
        Paint();
        if (!game->Menu().Visible()) Fail("the main menu did not open");
    }
    ~Session() { game.reset(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    match::Form1& Match() { return game->Match(); }

    // Delivers the events the last step posted, as the event loop would between two
    // steps; with painting, also draws what the screen would show now. Undelivered
    // events would pile up, and the toolkit scans that pile at every new one.
    void Paint() {
        if (m_painting == Painting::On) {
            QCoreApplication::processEvents();
        } else {
            QCoreApplication::sendPostedEvents();
        }
    }

    bool PlayersTurn() {
        auto& m = Match();
        return m.Visible() && !m.State().ResultShowing() && !m.State().ComputerTurn() &&
               state::Module1.SideTeam[static_cast<std::size_t>(m.State().Side())] == 1;
    }

    // Lets the virtual clock run, in steps of a player's reaction time, until it is the
    // player's turn (true) or the match window has gone (false). Turns are counted on
    // the way: every rise of ShotNumber is one turn.
    bool WaitForPlayersTurn() {
        auto& m = Match();
        for (;;) {
            Count();
            if (rt.Ended()) Fail("the program ended during a match");
            if (!m.Visible()) return false;
            if (PlayersTurn()) return true;
            rt.Advance(kStepMs);
            Paint();
        }
    }

    // Adds the turns closed since the last look to `turns`.
    void Count() {
        const std::int32_t now = Match().State().ShotNumber();
        if (now > m_lastShotNumber) turns += now - m_lastShotNumber;
        m_lastShotNumber = now;
    }

    // From the main menu to the match window's first turn: "Single Match", the setup
    // window's choices, "start".
    void OpenMatch(bool invertOrder, bool toWin) {
        Click(game->Menu().Command3);
        Paint();
        auto& setup = game->Setup();
        if (!setup.Visible()) Fail("the setup window did not open");
        if (invertOrder) Click(setup.Check1);
        if (toWin) QTest::mouseClick(setup.Label3.widget(), Qt::LeftButton);
        Click(setup.Command1);
        Paint();
        if (!Match().Visible()) Fail("the match window did not open");
        m_lastShotNumber = Match().State().ShotNumber();
    }

    // A kick at the goal, as a press on the pitch.
    void KickAtGoal() {
        PressAt(Match(), 110, 23);
        Paint();
    }

    // Plays one single match as the player who shoots first and always kicks at the
    // goal, from the main menu back to the main menu.
    void PlaySingleMatch() {
        OpenMatch(false, false);
        while (WaitForPlayersTurn()) KickAtGoal();
        if (!game->Menu().Visible()) Fail("the main menu did not come back");
    }

    // The player's reaction time between two looks at the pitch.
    static constexpr std::int64_t kStepMs = 100;

    platform::VirtualRuntime rt;
    std::unique_ptr<app::Game> game;
    std::int64_t turns = 0;

private:
    Painting m_painting;
    std::int32_t m_lastShotNumber = 1;
};

}  // namespace bench
