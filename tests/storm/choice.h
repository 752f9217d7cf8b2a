#pragma once

// What the storm does next: an action drawn by weights that depend on the window shown
// and, in a match, on whose turn it is.

#include "rng.h"
#include "storm.h"
#include "support/game_driver.h"

namespace storm {

enum class Act {
    Wait,
    PressClient,
    PressChild,
    PressOutside,
    DoubleClick,
    Hold,
    Key,
    Close,
    LookAway,
    ClickLaunch,
    ClickSingle,
    ClickTournament,
    Type,
    Paste,
    EditKey,
    Ime,
    ClickStart,
    ClickBonus,
    ClickCheck,
    ClickMode,
    ClickTour,
    AimPress,
    ClickSkip,
};

Act Choose(support::Window w, support::GameDriver& driver, Rng& rng);

// Counts the action in the summary, where the input does not count it itself.
void Tally(Act act, Summary& summary);

}  // namespace storm
