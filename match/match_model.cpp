#include "match/match_model.h"

#include <utility>

#include "platform/runtime.h"

namespace match {

namespace {

// A fresh turn's ball lands somewhere in the lower part of the pitch.
constexpr std::int32_t kSpotLeftBase = 8;
constexpr std::int32_t kSpotLeftRange = 225;
constexpr std::int32_t kSpotTopBase = 198;
constexpr std::int32_t kSpotTopRange = 51;
// Where the ball waits for the first turn of every match after the first.
constexpr PitchPoint kRestSpot{111, 240};

}  // namespace

MatchModel::MatchModel(state::WholeDraw draw, std::function<void()> reseed)
    : m_draw(std::move(draw)), m_reseed(std::move(reseed)), m_ball(kFirstBall) {
    platform::Check(m_draw && m_reseed, "the match model needs a draw and a reseed");
}

PlayedKick MatchModel::Kick(PitchPoint target) {
    const PitchPoint from{m_ball.x + kBallOffset, m_ball.y + kBallOffset};
    m_reseed();
    const PitchPoint end = ScatterKick(from, target, m_draw);
    const KickEnd kick = ResolveKick(from, end);
    m_ball = {kick.rest.x - kBallOffset, kick.rest.y - kBallOffset};
    return PlayedKick{from, kick};
}

void MatchModel::PlaceForTurn() {
    m_reseed();
    // Left first, then top.
    const std::int32_t left = m_draw(kSpotLeftRange) + kSpotLeftBase;
    const std::int32_t top = m_draw(kSpotTopRange) + kSpotTopBase;
    m_ball = {left, top};
}

void MatchModel::PlaceAtRest() {
    // The reseed stays although nothing is drawn here: it moves the generator on, and
    // every later draw depends on it.
    m_reseed();
    m_ball = kRestSpot;
}

PitchPoint MatchModel::ApproachAim(std::int32_t teamNumber) {
    m_reseed();
    return match::ApproachAim(teamNumber, m_draw);
}

PitchPoint MatchModel::GoalAim(Approach approach) {
    m_reseed();
    return match::GoalAim(approach, m_ball.x, m_draw);
}

}  // namespace match
