#include "match/voice.h"

#include "match/spoken.h"

namespace match {

namespace {

// Long enough that a held arrow key's repeats, and quick presses, say one position.
constexpr std::int32_t kAimQuietMs = 400;

}  // namespace

MatchVoice::MatchVoice(platform::Form& window, const Referee& referee)
    : m_window(window), m_referee(referee), m_aim(window, kAimQuietMs) {}

// The computer's teams are numbered from 2; the player's team is 1.
bool MatchVoice::PlayerSide(std::int32_t side) const {
    return m_referee.TeamOf(side) <= 1;
}

void MatchVoice::Say(const std::string& words) {
    platform::Say(m_window, words);
}

void MatchVoice::TurnOpened(std::int32_t side, std::int32_t stars) {
    Say(SpokenTurnOpening(m_referee.TeamNameOf(side), PlayerSide(side), stars));
}

std::string MatchVoice::Kicker() const {
    return m_referee.TeamNameOf(1 - m_referee.Side());
}

std::string MatchVoice::ScoreLine(const std::string& caption) const {
    return SpokenScoreLine(caption, m_referee.TeamNameOf(0), m_referee.TeamNameOf(1),
                           PlayerSide(0));
}

void MatchVoice::StarSpent(const std::string& starLine) {
    Say(SpokenStarSpent(m_referee.TeamNameOf(m_referee.Side()), StarsShown(starLine)));
}

void MatchVoice::KickStopped(const std::string& starLine) {
    const std::int32_t side = m_referee.Side();
    if (PlayerSide(side)) {
        Say(SpokenShortKick(StarsShown(starLine)));
    } else {
        Say(SpokenApproach(m_referee.TeamNameOf(side)));
    }
}

void MatchVoice::AimMoved(std::int32_t x, std::int32_t y) {
    m_aim.Set("aim " + SpokenPoint(x, y));
}

void MatchVoice::AimShown(std::int32_t x, std::int32_t y) {
    m_aim.Cancel();
    Say(SpokenAimShown(x, y));
}

void MatchVoice::ReadAim(std::int32_t aimX, std::int32_t aimY, std::int32_t ballX,
                         std::int32_t ballY) {
    m_aim.Cancel();
    Say(SpokenAimAndBall(aimX, aimY, ballX, ballY));
}

void MatchVoice::Quiet() {
    m_aim.Cancel();
}

}  // namespace match
