/*
 * Draws the storm's next action at random and counts it afterwards. Choose selects a weight table
 * by the window shown, and Pick turns one random number into an entry of that table. Only the
 * match branch looks into the driver, since its weights also depend on the state of play. Tally
 * works apart from the draw and touches nothing but the summary.
 */
#include "choice.h"

#include <initializer_list>

namespace storm {
namespace {

using support::Window;

// Weights are relative shares within one list and need not add up to 100.
struct Weighted {
    Act act;
    double weight;
};

// Walks the list, taking each weight off r until r falls inside an entry. The notice weights total
// 87.5, so a Real() of 0.5 gives r = 43.75; ClickLaunch takes off 40, and the remaining 3.75 is
// below 12, which picks PressChild. The list must not be empty.
Act Pick(Rng& rng, std::initializer_list<Weighted> choices) {
    double total = 0;
    for (const Weighted& c : choices) total += c.weight;
    double r = rng.Real() * total;
    for (const Weighted& c : choices) {
        // The strict comparison keeps an entry of weight 0 from being picked, even when r is
        // exactly 0.
        if (r < c.weight) return c.act;
        r -= c.weight;
    }
    // Reached only if rounding leaves r at or above the last weight. The first entry is the
    // fallback, so it should be one that is always allowed, never one whose weight can be 0.
    return choices.begin()->act;
}

}  // namespace

// Each call takes one number from rng, except for Window::None, which takes none. Adding a draw or
// reordering a table therefore changes what a given seed replays.
Act Choose(Window w, support::GameDriver& driver, Rng& rng) {
    switch (w) {
        case Window::Notice:
            return Pick(rng, {{Act::ClickLaunch, 40},
                              {Act::PressChild, 12},
                              {Act::PressClient, 10},
                              {Act::Key, 10},
                              {Act::Wait, 8},
                              {Act::DoubleClick, 2},
                              {Act::PressOutside, 2},
                              {Act::Hold, 1},
                              {Act::LookAway, 1},
                              {Act::Close, 1.5}});
        // Typing, pasting, editing keys and input method text appear only here, because they all
        // act on the menu's name box.
        case Window::Menu:
            return Pick(rng, {{Act::ClickSingle, 12},
                              {Act::ClickTournament, 6},
                              {Act::Type, 10},
                              {Act::Paste, 8},
                              {Act::EditKey, 8},
                              {Act::Ime, 3},
                              {Act::PressChild, 10},
                              {Act::PressClient, 8},
                              {Act::Key, 8},
                              {Act::Wait, 5},
                              {Act::DoubleClick, 1},
                              {Act::PressOutside, 1},
                              {Act::Hold, 1},
                              {Act::LookAway, 1},
                              {Act::Close, 0.3}});
        case Window::Setup:
            return Pick(rng, {{Act::ClickStart, 15},
                              {Act::ClickBonus, 8},
                              {Act::ClickCheck, 5},
                              {Act::ClickMode, 4},
                              {Act::PressChild, 10},
                              {Act::PressClient, 6},
                              {Act::Key, 8},
                              {Act::Wait, 4},
                              {Act::DoubleClick, 1},
                              {Act::PressOutside, 1},
                              {Act::Hold, 1},
                              {Act::LookAway, 1},
                              {Act::Close, 0.3}});
        case Window::Tournament:
            return Pick(rng, {{Act::ClickTour, 30},
                              {Act::PressChild, 8},
                              {Act::PressClient, 6},
                              {Act::Key, 6},
                              {Act::Wait, 4},
                              {Act::DoubleClick, 1},
                              {Act::PressOutside, 1},
                              {Act::Hold, 1},
                              {Act::LookAway, 2},
                              {Act::Close, 0.3}});
        case Window::Match: {
            auto& m = driver.Match();
            // Multiplying by 0 takes ClickSkip out of the draw while the button is hidden, and the
            // other actions share its part.
            const double skip = m.Command1.Visible() ? 1.0 : 0.0;
            // With no result showing and the computer not on turn, presses on the pitch lead.
            // Close weighs just 0.02 of about 76, roughly one draw in 3800, so that matches are
            // seldom cut short.
            if (!m.State().ResultShowing() && !m.State().ComputerTurn()) {
                return Pick(rng, {{Act::AimPress, 30},
                                  {Act::PressClient, 15},
                                  {Act::PressChild, 6},
                                  {Act::ClickSkip, 8 * skip},
                                  {Act::Key, 4},
                                  {Act::Wait, 8},
                                  {Act::DoubleClick, 2},
                                  {Act::PressOutside, 1},
                                  {Act::Hold, 1},
                                  {Act::LookAway, 1},
                                  {Act::Close, 0.02}});
            }
            // Otherwise waiting takes about 70% of the draws and lets the clock run on, while a
            // few presses still arrive out of turn.
            return Pick(rng, {{Act::Wait, 40},
                              {Act::AimPress, 4},
                              {Act::PressClient, 4},
                              {Act::PressChild, 2},
                              {Act::ClickSkip, 2 * skip},
                              {Act::Key, 2},
                              {Act::DoubleClick, 1},
                              {Act::Hold, 1},
                              {Act::PressOutside, 0.5},
                              {Act::LookAway, 1},
                              {Act::Close, 0.02}});
        }
        case Window::None:
            break;
    }
    // With no window shown there is nothing to press, so time simply passes.
    return Act::Wait;
}

// Each action adds to at most one counter.
void Tally(Act act, Summary& summary) {
    switch (act) {
        case Act::Wait:
            ++summary.waits;
            break;
        case Act::Key:
            ++summary.keys;
            break;
        case Act::LookAway:
            ++summary.lookAways;
            break;
        case Act::Type:
        case Act::Paste:
        case Act::EditKey:
        case Act::Ime:
        case Act::Close:
            break;  // counted where they are made
        // Clicks on controls, aimed presses, holds and double clicks all land here, a double click
        // as one press. A new Act is counted as a press too unless it gets its own case.
        default:
            ++summary.presses;
            break;
    }
}

}  // namespace storm
