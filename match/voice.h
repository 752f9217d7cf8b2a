#pragma once

#include <cstdint>
#include <string>

#include "match/referee.h"
#include "platform/form.h"
#include "platform/speech.h"

namespace match {

// What a screen reader is told as the match window's turns are played: whose turn it
// is, each kick with the side that made it, the score with both names, and where the
// keyboard's aim is. The window calls it at each of these moments; the words
// are in spoken.h.
class MatchVoice {
public:
    MatchVoice(platform::Form& window, const Referee& referee);

    void TurnOpened(std::int32_t side, std::int32_t stars);
    // The side that kicked last, once the turn has closed: the one before the side whose
    // turn it is now. The banner names it with the result.
    std::string Kicker() const;
    // The score line with both names, the player's side first, for the score label and
    // the banner that brings it.
    std::string ScoreLine(const std::string& caption) const;
    // A kick after the turn's first one cost a star; the star line shows what is left.
    void StarSpent(const std::string& starLine);
    // The ball stopped short of the goal line and the turn stays open.
    void KickStopped(const std::string& starLine);

    // The aim moved: said where it stops once the keys are quiet.
    void AimMoved(std::int32_t x, std::int32_t y);
    void AimShown(std::int32_t x, std::int32_t y);
    void ReadAim(std::int32_t aimX, std::int32_t aimY, std::int32_t ballX, std::int32_t ballY);
    // A kick or the turn's end makes any aim waiting to be said old news.
    void Quiet();

private:
    bool PlayerSide(std::int32_t side) const;
    void Say(const std::string& words);

    platform::Form& m_window;
    const Referee& m_referee;
    platform::QuietSay m_aim;
};

}  // namespace match
