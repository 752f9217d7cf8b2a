#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "match/match_model.h"
#include "match/referee.h"
#include "match/voice.h"
#include "platform/controls.h"
#include "platform/drawn.h"
#include "platform/form.h"
#include "platform/keys.h"
#include "platform/marker.h"
#include "platform/timer.h"
#include "platform/types.h"

namespace match {

// Where the game goes once a match is over; wired to the real windows by whoever owns
// them.
struct MatchExits {
    std::function<void()> ShowTournament;
    std::function<void()> ShowMainMenu;
};

// The pitch point a press at (x, y) client pixels aims at: a fractional position, as a
// scaled screen or a touch gives, rounds half to even.
PitchPoint PressAim(float x, float y);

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
    platform::Marker Aim;       // the keyboard's aim, once the keyboard is used in a match
    platform::Label lbl;        // the score line
    platform::Label lbl2;       // the shooting side's team name
    platform::Label lbl3;       // the bonus stars of the side whose turn it is
    platform::Label Label1;     // the result banner of the last turn
    platform::Button Command1;  // Skip: ends the turn without a goal
    platform::Timer Timer1;     // how long the result banner stays
    platform::Timer Timer2;     // delay before the computer's kick at goal
    platform::Timer Timer3;     // delay before the computer's approach kick

    // Read by tests only: the turn state as the referee keeps it.
    const Referee& State() const { return m_referee; }

    // A kick of the ball toward (tx, ty).
    void Shoot(std::int32_t tx, std::int32_t ty);
    // Skip.
    void Command1_Click();
    void Timer1_Timer();
    void Timer3_Timer();
    void Timer2_Timer();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload() override;

private:
    // Tests place the ball through it, as the model would have put it, and through it
    // keep the aim of a press instead of kicking; the game never does either.
    friend class Form1TestPeer;

    // A press on the pitch at a position in client pixels, possibly fractional.
    void PressOnPitch(float x, float y);
    // A key that reached the pitch: returns whether the match used it.
    bool KeyOnPitch(const platform::KeyDown& key);
    void PitchFocusChanged(platform::FocusChange change);
    // The aim marker shows while the pitch has the focus in a turn the player can play,
    // once the keyboard has been used in the match.
    void ShowAim();
    // The ball's centre, in client pixels.
    std::int32_t BallX() const;
    std::int32_t BallY() const;
    void ShowBall();
    void EndShot(const TurnClosed& closed, TurnResult result);
    // The score label speaks with the names of the sides now playing.
    void NameScoreLine();
    void EndMatch();
    void ShowBonusStars();
    // Starts the timer of the computer's first kick, if the computer plays the turn.
    void StartComputerTurn(TurnPlay play);

    MatchExits m_exits;
    Referee m_referee;
    MatchModel m_model;
    // Set only by the test peer: where a press sends its aim instead of kicking.
    std::function<void(PitchPoint)> m_pressAim;
    // The keyboard has been used in this match: from now on the aim marker shows.
    bool m_keysUsed = false;
    MatchVoice m_voice{*this, m_referee};
};

}  // namespace match
