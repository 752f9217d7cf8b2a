#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "match/shot_rules.h"
#include "state/module1.h"

namespace match {

// What a kick asked for in the open turn costs.
enum class KickCharge {
    Free,        // the turn's first kick
    Star,        // a further kick: one star of the shooting side was spent
    NoStarLeft,  // a further kick with no star left: no kick, the turn ends as a skip
};

// How the side whose turn opens plays it.
enum class TurnPlay {
    Player,      // the player aims with the mouse
    Approach,    // the computer, with a star: an approach kick, then the kick at goal
    KickAtGoal,  // the computer, without stars: the kick at goal only
};

// A turn has just been closed: what the window shows until its banner goes.
struct TurnClosed {
    std::string scoreLine;
    Banner banner;
};

// A turn opens.
struct TurnOpening {
    std::int32_t side = 0;
    // The side's stars, already within the limit.
    std::int32_t stars = 0;
    TurnPlay play = TurnPlay::Player;
};

enum class NextWindow { Tournament, MainMenu };

// The match is over: the message to show, then where the game goes.
struct MatchEnd {
    std::string message;
    NextWindow next = NextWindow::MainMenu;
};

// The referee of one shoot-out between side 0 and side 1: the turn state and every
// decision about turns, goals, stars and the end of the match. It reads the match's
// settings from the shared state and writes back the stars and the last score; it
// knows nothing of windows or timers, which the match window drives from its outcomes.
class Referee {
public:
    // All counters zero, as the window's variables are until it first loads.
    explicit Referee(state::Module1Data& shared) : m_shared(&shared) {}

    // ShotNumber, GoalsOf, ShotsOf, ShotTaken, ResultShowing and ComputerTurn are read by
    // tests only; the window asks TakesInput, UseBonus and the outcomes.

    // The turn about to be played, counted over both sides from 1.
    std::int32_t ShotNumber() const { return m_shotNumber; }
    // The side whose turn it is, 0 or 1.
    std::int32_t Side() const { return m_side; }
    std::int32_t GoalsOf(std::int32_t side) const;
    // Turns completed by the side in this match.
    std::int32_t ShotsOf(std::int32_t side) const;
    // A kick has been made in this turn; every further kick costs a star.
    bool ShotTaken() const { return m_shotTaken; }
    // The computer plays this turn with an approach kick.
    bool UseBonus() const { return m_useBonus; }
    // True from the end of a turn until its banner goes.
    bool ResultShowing() const { return m_resultShowing; }
    // True while the computer plays the turn.
    bool ComputerTurn() const { return m_computerTurn; }
    // The player's presses and Skip count only while neither flag holds them back.
    bool TakesInput() const { return !m_resultShowing && !m_computerTurn; }

    // The team playing a side, and its name.
    std::int32_t TeamOf(std::int32_t side) const;
    const std::string& TeamNameOf(std::int32_t side) const;

    // The window's first showing: the first match starts at turn 1 with side 0.
    void Load();
    // The window is shown for a match: its first turn opens.
    TurnOpening StartMatch();
    // A kick is asked for in the open turn.
    KickCharge ChargeKick();
    // The turn ends with a kick that reached the goal line (not a short one).
    TurnClosed EndShot(KickOutcome kick);
    // The turn ends with the Skip button.
    TurnClosed SkipShot();
    // The banner of the closed turn has gone: the next turn opens, or nothing when the
    // match is over, which EndMatch then settles.
    std::optional<TurnOpening> AfterBanner();
    // Hands the score over and says what to show and where to go. The counters stay as
    // the match left them until NewMatch, so that they still show while the message does.
    MatchEnd EndMatch();
    // Counters back to the start of a match, for the next one.
    void NewMatch();
    // Lowers the stars of the side whose turn it is to the limit; stars beyond it are
    // lost. Returns them.
    std::int32_t LimitStars();

private:
    std::int32_t& StarsOfSide();
    TurnOpening OpenTurn();
    TurnClosed CloseTurn(const Banner& banner);

    state::Module1Data* m_shared;
    std::int32_t m_shotNumber = 0;
    std::int32_t m_side = 0;
    // Indexed by side.
    std::array<std::int32_t, 2> m_shots{};
    std::array<std::int32_t, 2> m_goals{};
    bool m_shotTaken = false;
    bool m_useBonus = false;
    bool m_resultShowing = false;
    bool m_computerTurn = false;
};

}  // namespace match
