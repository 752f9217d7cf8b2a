/*
 * Keeps the turn state of a match as a cycle: a turn opens, kicks are charged, an ending kick or a
 * skip closes it, and the end of the banner opens the next turn or reports the match over. Goals
 * and turn counts live here, while stars sit in the shared state, so spending or capping them
 * outlasts the match.
 */
#include "match/referee.h"

#include "match/match_rules.h"
#include "platform/runtime.h"

namespace match {

namespace {

// The check comes before the cast, which would turn a negative side into a huge index.
std::size_t SideIndex(std::int32_t side) {
    platform::Check(side == 0 || side == 1, "a side is 0 or 1");
    return static_cast<std::size_t>(side);
}

}  // namespace

std::int32_t Referee::GoalsOf(std::int32_t side) const {
    return m_goals[SideIndex(side)];
}

std::int32_t Referee::ShotsOf(std::int32_t side) const {
    return m_shots[SideIndex(side)];
}

std::int32_t Referee::TeamOf(std::int32_t side) const {
    const std::int32_t team = m_shared->SideTeam[SideIndex(side)];
    platform::Check(team >= 0 && team <= 6, "a team index is 0..6");
    return team;
}

const std::string& Referee::TeamNameOf(std::int32_t side) const {
    return m_shared->TeamName[static_cast<std::size_t>(TeamOf(side))];
}

// Returns a reference, so callers change the shared count itself. It follows m_side, and so means
// the other side once CloseTurn has run.
std::int32_t& Referee::StarsOfSide() {
    return m_shared->SideBonus[SideIndex(m_side)];
}

void Referee::Load() {
    // The turns played stay as they are: zero, since nothing is played before the load.
    m_shotNumber = 1;
    m_side = 0;
    m_goals = {0, 0};
}

TurnOpening Referee::StartMatch() {
    return OpenTurn();
}

TurnOpening Referee::OpenTurn() {
    m_shotTaken = false;
    TurnOpening opening;
    opening.side = m_side;
    opening.stars = LimitStars();
    // Teams 0 and 1 are played by hand, higher ones by the computer. No else branch is needed to
    // clear m_computerTurn, because CloseTurn has already done it.
    if (TeamOf(m_side) > 1) {
        m_computerTurn = true;
        m_useBonus = opening.stars >= 1;
        opening.play = m_useBonus ? TurnPlay::Approach : TurnPlay::KickAtGoal;
    }
    return opening;
}

KickCharge Referee::ChargeKick() {
    if (m_shotTaken) {
        std::int32_t& stars = StarsOfSide();
        // Nothing changes here and the turn stays open until the caller skips it.
        if (stars == 0) return KickCharge::NoStarLeft;
        stars -= 1;
        return KickCharge::Star;
    }
    m_shotTaken = true;
    return KickCharge::Free;
}

TurnClosed Referee::EndShot(KickOutcome kick) {
    platform::Check(kick != KickOutcome::Short, "a short kick leaves the turn open");
    // Counted before the turn passes on, while m_side still names the shooter.
    if (kick == KickOutcome::Goal) m_goals[SideIndex(m_side)] += 1;
    return CloseTurn(KickBanner(kick));
}

TurnClosed Referee::SkipShot() {
    return CloseTurn(SkipBanner());
}

TurnClosed Referee::CloseTurn(const Banner& banner) {
    // Both counts follow from the turn number, so side 0 is never behind by more than one.
    m_shots[1] = m_shotNumber / 2;
    // The increment must fall between the two halvings. Closing turn 1 gives side 1 1/2 = 0 and
    // side 0 2/2 = 1; closing turn 2 gives 2/2 = 1 and 3/2 = 1.
    m_shotNumber += 1;
    m_shots[0] = m_shotNumber / 2;
    m_side = 1 - m_side;
    m_resultShowing = true;
    m_computerTurn = false;
    return TurnClosed{ScoreLine(m_goals[0], m_goals[1], m_shots[0], m_shots[1]), banner};
}

std::optional<TurnOpening> Referee::AfterBanner() {
    m_resultShowing = false;
    // CloseTurn has already moved m_shotNumber on to the turn that would come next, as MatchOver
    // expects.
    if (MatchOver(ModeOf(m_shared->FiveShotsMode), m_shotNumber, m_goals[0], m_goals[1])) {
        return std::nullopt;
    }
    return OpenTurn();
}

MatchEnd Referee::EndMatch() {
    MatchEnd end;
    end.message = MatchMessage(m_goals[0], m_goals[1], TeamNameOf(0), TeamNameOf(1));
    // Copied before NewMatch clears the goals, so EndMatch has to be called first.
    m_shared->LastScore = m_goals;
    end.next = m_shared->TournamentMode != 0 ? NextWindow::Tournament : NextWindow::MainMenu;
    return end;
}

void Referee::NewMatch() {
    m_goals = {0, 0};
    m_shots = {0, 0};
    m_shotNumber = 1;
    m_side = 0;
}

std::int32_t Referee::LimitStars() {
    std::int32_t& stars = StarsOfSide();
    if (stars > kMaxStars) stars = kMaxStars;
    return stars;
}

}  // namespace match
