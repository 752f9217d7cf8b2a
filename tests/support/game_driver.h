#pragma once

// The whole game, as the program wires it, played through real clicks, presses and key
// presses on the real windows in the virtual clock: the launch, the menu, single
// matches with their setup, the match turns and Skip, the tours of a tournament, and
// the close boxes. The game tests, the storm and the benchmarks all drive it so.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "app/game.h"
#include "match/form1.h"
#include "menus/form2.h"
#include "menus/frm0.h"
#include "menus/frm_spl.h"
#include "platform/runtime.h"
#include "state/module1.h"
#include "support/input.h"
#include "support/menu_driver.h"
#include "tournament/frmt.h"

namespace platform {
class Form;
}

namespace support {

enum class Window { None, Notice, Menu, Setup, Match, Tournament };

const char* NameOf(Window window);

// A fresh run of the program: the shared state at its start values, the launch notice
// open.
class GameDriver : public MenuDriver {
public:
    explicit GameDriver(DriverOptions options = {});
    ~GameDriver() override;

    std::unique_ptr<app::Game> game;

    menus::frmSpl& Notice() override { return game->Notice(); }
    menus::frm0& Menu() override { return game->Menu(); }
    menus::Form2& Setup() override { return game->Setup(); }
    match::Form1& Match() { return game->Match(); }
    tournament::frmT& Tournament() { return game->Tournament(); }
    // Opens the launch notice; the driver has done it once it is made.
    void Start() override;

    // The windows: one by name, if it has been made, and the one shown.
    static constexpr Window kWindows[] = {Window::Notice, Window::Menu, Window::Setup,
                                          Window::Match, Window::Tournament};
    platform::Form* FormOf(Window window);
    // The one game window on screen, or None; `count` gets how many are shown.
    Window Shown(std::int32_t& count);
    bool IsGameWindow(const QWidget* widget);
    // The close box of a window.
    void Close(Window window);

    // From the main menu to the match window's first turn: "Single Match", the setup
    // window's choices, "start". Returns whether the match window opened.
    bool OpenMatch(bool invertOrder, bool toWin);
    // "New tournament" on the main menu, and the tour button of the tournament window
    // ("Begin tour", then "End tour").
    void OpenTournament();
    void ClickTour();

    // The centre of the ball, where a kick starts.
    int BallX();
    int BallY();

    bool PlayersTurn();
    // Lets the virtual clock run, in steps of the player's reaction time, until it is the
    // player's turn (true) or the match window has gone or the program has ended (false).
    // Turns are counted on the way.
    bool WaitForPlayersTurn();
    // Adds the turns closed since the last look to `turns`: every rise of the turn
    // number is one.
    void CountTurns();

    // A kick at the goal, as a press on the pitch.
    void KickAtGoal();
    // One turn of the player: `starsToSpend` short approach kicks first (each after the
    // first kick costs a star), then a kick at the right post.
    void PlayTurn(int starsToSpend);
    // Plays the player's turns with `plan(turnOfPlayer)` stars to spend in each, until the
    // match window closes. Returns the number of the player's turns.
    int PlayMatch(const std::function<int(int)>& plan);
    // Scores nothing: a free short kick, then Skip, in every turn of the player.
    void SkipMatch();
    // One single match as the player who shoots first and always kicks at the goal,
    // from the main menu back to the main menu.
    void PlaySingleMatch();

    // Turns closed in every match watched by WaitForPlayersTurn and CountTurns.
    std::int64_t turns = 0;

private:
    std::int32_t m_lastShotNumber = 1;
};

}  // namespace support
