#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/controls.h"
#include "platform/drawn.h"
#include "platform/form.h"
#include "platform/timer.h"
#include "platform/types.h"

namespace match {

// Where the game goes once a match is over; wired to the real windows by whoever owns
// them.
struct MatchExits {
    std::function<void()> ShowTournament;
    std::function<void()> ShowMainMenu;
};

// The match window: the pitch seen from above with the goal at the top, where one
// shoot-out between side 0 and side 1 is played.
class Form1 : public platform::Form {
public:
    explicit Form1(MatchExits exits);

    platform::Shape Shape1;     // the goal frame
    platform::Line Line1;       // the goal line, across the whole pitch
    platform::Line Line3;       // the keeper
    platform::Shape Shape2;     // the ball
    platform::Line Line2;       // the shot line of the last kick
    platform::Label lbl;        // the score line
    platform::Label lbl2;       // the shooting side's team name
    platform::Label lbl3;       // the bonus stars of the side whose turn it is
    platform::Label Label1;     // the result banner of the last turn
    platform::Button Command1;  // Skip: ends the turn without a goal
    platform::Timer Timer1;     // how long the result banner stays
    platform::Timer Timer2;     // delay before the computer's kick at goal
    platform::Timer Timer3;     // delay before the computer's approach kick

    // True from the end of a turn until its banner goes: input is ignored meanwhile.
    bool ResultShowing = false;
    // True while the computer plays the turn: input is ignored meanwhile.
    bool ComputerTurn = false;
    // Turns completed by side 0 at index 1 and side 1 at index 2; index 0 unused.
    std::array<std::int32_t, 3> Shots{};
    // Goals of side 0 at index 1 and side 1 at index 2; index 0 unused.
    std::array<std::int32_t, 3> Goals{};
    // The turn about to be played, counted over both sides from 1.
    std::int32_t ShotNumber = 0;
    // The side whose turn it is, 0 or 1.
    std::int32_t Side = 0;
    // A kick has been made in this turn; every further kick costs a star.
    bool ShotTaken = false;
    // The computer plays this turn with an approach kick.
    bool UseBonus = false;

    // A kick of the ball toward (tx, ty). Virtual so that tests can see where presses aim.
    virtual void Shoot(std::int32_t tx, std::int32_t ty);
    static std::int32_t CrossingX(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                  std::int32_t y2, std::int32_t y);
    // Skip.
    void Command1_Click();
    void EndShot(const std::string& text, platform::Rgb colour);
    void Timer1_Timer();
    void EndMatch();
    void ShowBonusStars();
    void StartComputerTurn();
    void Timer3_Timer();
    void Timer2_Timer();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload() override;

private:
    // A press on the pitch at a position in client pixels, possibly fractional.
    void PressOnPitch(float x, float y);
    const std::string& TeamNameOfSide(std::int32_t side) const;
    std::int32_t TeamOfSide(std::int32_t side) const;

    MatchExits m_exits;
};

}  // namespace match
