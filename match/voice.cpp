/*
 * Decides when something is said about a match; spoken.cpp supplies the words and the referee the
 * score, turns and teams. A turn runs from TurnOpened, through StarSpent and KickStopped as kicks
 * fall short, to TurnClosed. Flags set on the way decide whether the next utterance mentions a
 * spent star, the star count or a result cut off by a key. Aim moves wait in m_aim, which Repeat,
 * AimShown and ReadAim cancel before they speak.
 */
#include "match/voice.h"

#include <algorithm>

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

std::int32_t MatchVoice::PlayersSide() const {
    // An empty name means the sides are not settled yet. Once they are, testing side 0 is enough:
    // if it is not the player's, side 1 is.
    if (m_referee.TeamNameOf(0).empty() || m_referee.TeamNameOf(1).empty()) return -1;
    return PlayerSide(0) ? 0 : 1;
}

std::string MatchVoice::Score() const {
    // Unknown sides, -1, become 0 so that 1 - player stays a valid side.
    const std::int32_t player = std::max(PlayersSide(), 0);
    return SpokenScoreNow(m_referee.GoalsOf(player), m_referee.GoalsOf(1 - player));
}

void MatchVoice::Say(const std::string& words) {
    platform::Say(m_window, words);
}

void MatchVoice::TurnOpened(std::int32_t side, std::int32_t stars) {
    m_starSpent = false;
    if (!PlayerSide(side)) return;
    std::string words = SpokenTurnOpening(stars, stars != m_starsTold);
    m_starsTold = stars;
    // The cut result joins the opening in one utterance, ahead of it, so the player hears the
    // score before being told to kick.
    if (m_lastCut && !m_lastResult.empty()) words = m_lastResult + ". " + words;
    m_lastCut = false;
    Say(words);
}

void MatchVoice::StarSpent() {
    m_starSpent = true;
}

void MatchVoice::KickStopped(const std::string& starLine) {
    if (!PlayerSide(m_referee.Side())) return;
    // This count now counts as told: if the player's next turn opens with the same number, it is
    // just "Your kick".
    m_starsTold = StarsShown(starLine);
    const std::string words = SpokenShortKick(m_starsTold);
    Say(m_starSpent ? "Star spent. " + words : words);
    // Cleared once said, or the turn's result would report the same star again.
    m_starSpent = false;
}

void MatchVoice::TurnClosed(TurnResult result) {
    // The turn has already passed on, so Side() is the next side to kick: if it is 1, side 0
    // kicked. Called before the referee moves on, this would name the wrong team.
    const std::int32_t kicker = 1 - m_referee.Side();
    m_lastResult =
        SpokenResult(m_referee.TeamNameOf(kicker), PlayerSide(kicker), result, m_starSpent) + ". " +
        Score();
    // A key pressed before this result cannot have cut it short.
    m_lastCut = false;
    m_starSpent = false;
    Say(m_lastResult);
}

void MatchVoice::KeyWhileWaiting() {
    m_lastCut = true;
}

void MatchVoice::Repeat() {
    m_aim.Cancel();
    const std::int32_t player = std::max(PlayersSide(), 0);
    const std::string turns = SpokenTurns(m_referee.ShotsOf(player), m_referee.ShotsOf(1 - player));
    if (m_lastResult.empty()) {
        Say("No kick yet. " + Score() + ", " + turns);
        return;
    }
    // Nothing has been scored since the result: its score is still the score.
    Say(m_lastResult + ", " + turns);
}

std::string MatchVoice::ScoreLine(const std::string& caption) const {
    const std::int32_t player = PlayersSide();
    return SpokenScoreLine(caption, player >= 0, player == 0);
}

std::string MatchVoice::MatchEnd() const {
    const std::int32_t player = std::max(PlayersSide(), 0);
    return SpokenMatchEnd(m_referee.TeamNameOf(player), m_referee.GoalsOf(player),
                          m_referee.TeamNameOf(1 - player), m_referee.GoalsOf(1 - player));
}

platform::Sound MatchVoice::MatchEndSound() const {
    const std::int32_t player = std::max(PlayersSide(), 0);
    const std::int32_t lead = m_referee.GoalsOf(player) - m_referee.GoalsOf(1 - player);
    return lead > 0   ? platform::Sound::MatchWon
           : lead < 0 ? platform::Sound::MatchLost
                      : platform::Sound::MatchDrawn;
}

void MatchVoice::AimMoved(std::int32_t x, std::int32_t y) {
    m_aim.Set("Aim " + SpokenPoint(x, y));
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

void MatchVoice::Forget() {
    // -1 equals no real count, so the next match's first opening names the stars even if their
    // number is unchanged.
    m_starsTold = -1;
    m_lastResult.clear();
    m_lastCut = false;
    m_starSpent = false;
}

}  // namespace match
