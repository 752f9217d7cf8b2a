#pragma once

#include <cstdint>
#include <functional>

#include "match/computer_rules.h"
#include "match/shot_rules.h"
#include "state/draws.h"

namespace match {

// The ball's top-left corner before the window's first match.
inline constexpr PitchPoint kFirstBall{112, 240};

// A kick as the model played it: from the ball's centre to where it came to rest.
struct PlayedKick {
    PitchPoint from;
    KickEnd end;
};

// The ball of the match and the random draws of its turns. Every draw of a turn is made
// here, each set after a reseed from the clock, in the order the turn makes them: the
// window only shows the ball where the model puts it and never draws itself.
class MatchModel {
public:
    MatchModel(state::WholeDraw draw, std::function<void()> reseed);

    // The ball's top-left corner, in client pixels; its centre is kBallOffset further.
    PitchPoint Ball() const { return m_ball; }
    // Set by tests only, through the window's test peer, to start a case at a spot.
    void PlaceBall(PitchPoint topLeft) { m_ball = topLeft; }

    // A kick toward `target`: scattered, judged, and the ball moved to its rest.
    PlayedKick Kick(PitchPoint target);
    // A fresh turn: the ball lands somewhere in the lower part of the pitch.
    void PlaceForTurn();
    // The match is over: the ball waits where every later match starts.
    void PlaceAtRest();
    // The computer's aims: its approach kick, and its kick at goal from where the ball is.
    PitchPoint ApproachAim(std::int32_t teamNumber);
    PitchPoint GoalAim(Approach approach);

private:
    state::WholeDraw m_draw;
    std::function<void()> m_reseed;
    PitchPoint m_ball;
};

}  // namespace match
