/*
 * Plays the game as a user would, by clicks and presses on its windows, while the virtual clock is
 * moved by hand. The constructor starts the game; OpenMatch or ClickTour brings up a match and
 * notes its shot number, from which the turns are counted. The Play and Skip methods then
 * alternate between WaitForPlayersTurn, which moves the clock, and presses on the pitch.
 */
#include "support/game_driver.h"

#include <QTest>

#include <utility>

#include "platform/runtime.h"
#include "state/module1.h"
#include "support/input.h"

namespace support {

const char* NameOf(Window window) {
    switch (window) {
        case Window::None:
            return "no window";
        case Window::Notice:
            return "the launch notice";
        case Window::Menu:
            return "the main menu";
        case Window::Setup:
            return "the setup window";
        case Window::Match:
            return "the match window";
        case Window::Tournament:
            return "the tournament window";
    }
    return "?";
}

GameDriver::GameDriver(DriverOptions options) : MenuDriver(std::move(options)) {
    game = std::make_unique<app::Game>();
    Start();
}

GameDriver::~GameDriver() {
    // The game goes first, while the rest of the driver it runs on still exists.
    game.reset();
}

void GameDriver::Start() {
    platform::Runtime::Dispatch([this] { game->Start(); });
    rt.Flush();
    Deliver();
}

// Gives null for a window the game does not have at the moment, so callers must check before using
// the form.
platform::Form* GameDriver::FormOf(Window window) {
    auto& g = *game;
    switch (window) {
        case Window::Notice:
            return &g.Notice();
        case Window::Menu:
            return g.HasMenu() ? &g.Menu() : nullptr;
        case Window::Setup:
            return g.HasSetup() ? &g.Setup() : nullptr;
        case Window::Match:
            return g.HasMatch() ? &g.Match() : nullptr;
        case Window::Tournament:
            return g.HasTournament() ? &g.Tournament() : nullptr;
        case Window::None:
            return nullptr;
    }
    return nullptr;
}

// With several windows visible, count tells how many and the result is the last of them in the
// order of kWindows.
Window GameDriver::Shown(std::int32_t& count) {
    Window shown = Window::None;
    count = 0;
    for (Window w : kWindows) {
        platform::Form* form = FormOf(w);
        if (form && form->Visible()) {
            ++count;
            shown = w;
        }
    }
    return shown;
}

// Matches the window's own widget only; a button inside it gives false.
bool GameDriver::IsGameWindow(const QWidget* widget) {
    for (Window w : kWindows) {
        platform::Form* form = FormOf(w);
        if (form && form->widget() == widget) return true;
    }
    return false;
}

void GameDriver::Close(Window window) {
    if (platform::Form* form = FormOf(window)) CloseBox(*form);
    Deliver();
}

bool GameDriver::OpenMatch(bool invertOrder, bool toWin) {
    StartSingleMatchSetup();
    auto& setup = Setup();
    if (!setup.Visible()) {
        Fault("the setup window did not open");
        return false;
    }
    if (invertOrder) Click(setup.Check1);
    if (toWin) QTest::mouseClick(setup.Label3.widget(), Qt::LeftButton);
    StartMatchFromSetup();
    if (!Match().Visible()) {
        Fault("the match window did not open");
        return false;
    }
    m_lastShotNumber = Match().State().ShotNumber();
    return true;
}

void GameDriver::OpenTournament() {
    Click(Menu().Command1);
    Deliver();
}

void GameDriver::ClickTour() {
    Click(Tournament().Command1);
    Deliver();
    // The tour button need not leave a match behind, so the count of turns starts afresh only if
    // there is one.
    if (game->HasMatch()) m_lastShotNumber = Match().State().ShotNumber();
}

int GameDriver::BallX() {
    return Match().Shape2.Left() + 3;
}

int GameDriver::BallY() {
    return Match().Shape2.Top() + 3;
}

bool GameDriver::PlayersTurn() {
    auto& m = Match();
    return m.Visible() && !m.State().ResultShowing() && !m.State().ComputerTurn() &&
           state::Module1.SideTeam[static_cast<std::size_t>(m.State().Side())] == 1;
}

void GameDriver::CountTurns() {
    const std::int32_t now = Match().State().ShotNumber();
    // From shot 3 to shot 5 adds two turns, the computer's included. A smaller number means
    // another match and only resets the mark.
    if (now > m_lastShotNumber) turns += now - m_lastShotNumber;
    m_lastShotNumber = now;
}

// True as soon as the player may act, without moving the clock if that is already so. False when
// the match window is gone, the program has ended or 10000 steps have passed.
bool GameDriver::WaitForPlayersTurn() {
    auto& m = Match();
    // A turn of the computer and two banners take a few seconds; far longer is a game
    // that no longer hands the player a turn.
    for (int step = 0; step < 10000 && !rt.Ended(); ++step) {
        // Counted before the window is looked at, so the last shots of a match are not lost.
        CountTurns();
        if (!m.Visible()) return false;
        if (PlayersTurn()) return true;
        rt.Advance(Options().stepMs);
        Deliver();
    }
    CountTurns();
    return false;
}

void GameDriver::KickAtGoal() {
    PressAt(Match(), 110, 23);
    Deliver();
}

// With 2 stars to spend, kicks 0 and 1 are approaches and kick 2 is the shot; with 0 the first
// kick is the shot. The turn is asked for again before each kick, since the last one may have
// ended it.
void GameDriver::PlayTurn(int starsToSpend) {
    auto& m = Match();
    for (int kick = 0; kick < starsToSpend + 1 && PlayersTurn(); ++kick) {
        if (kick == starsToSpend) {
            // The scatter only strays to the left: aim at the right post.
            PressAt(m, 134, 23);
        } else {
            // An approach: a kick never carries beyond its target's row by half the rise,
            // so from the lower pitch it stops short of the goal line.
            PressAt(m, 116, 100);
        }
        Deliver();
    }
}

// The plan is given the number of turns played so far, from 0, and must return 0 or more: with -1
// nothing is pressed, the turn stays open and the clock never moves on.
int GameDriver::PlayMatch(const std::function<int(int)>& plan) {
    int played = 0;
    while (WaitForPlayersTurn()) {
        PlayTurn(plan(played));
        ++played;
    }
    return played;
}

void GameDriver::SkipMatch() {
    auto& m = Match();
    while (WaitForPlayersTurn()) {
        // A short kick straight up the pitch: with the ball's top at 150, BallY is 153 and the
        // press lands at 141. It may end the turn, so Skip is pressed only if the turn is still
        // the player's.
        if (!m.State().ShotTaken()) PressAt(m, 116, BallY() - 12);
        if (PlayersTurn()) Click(m.Command1);
        Deliver();
    }
}

void GameDriver::PlaySingleMatch() {
    if (!OpenMatch(false, false)) return;
    while (WaitForPlayersTurn()) KickAtGoal();
    // Also catches a wait that gave up, as the match window is then still the one shown.
    if (!Menu().Visible()) Fault("the main menu did not come back");
}

}  // namespace support
