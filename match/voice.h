#pragma once

#include <cstdint>
#include <string>

#include "match/referee.h"
#include "match/spoken.h"
#include "platform/form.h"
#include "platform/sound.h"
#include "platform/speech.h"

namespace match {

// What a screen reader is told as the match window's turns are played, one short
// utterance a moment: each result with who kicked and the score it brought, the
// player's turn with the stars left, and where the keyboard's aim is. A screen reader
// speaks these one after another at a person's pace, and drops what is still to come
// at any key: the result a key may have cut short is told again with the player's next
// turn, and R repeats it at any time. The window calls it at each of these moments; the
// words are in spoken.h.
class MatchVoice {
public:
    MatchVoice(platform::Form& window, const Referee& referee);

    // The player's turn tells the stars left when the player has not heard that count
    // yet; the computer's says nothing, as its result names it.
    void TurnOpened(std::int32_t side, std::int32_t stars);
    // A kick after the turn's first one cost a star: told with that kick's result.
    void StarSpent();
    // The ball stopped short of the goal line and the turn stays open.
    void KickStopped(const std::string& starLine);
    // The turn has closed, and the turn passed on: the result of the side that kicked.
    void TurnClosed(TurnResult result);
    // A key came while the game takes none: a screen reader cuts its speech at a key.
    void KeyWhileWaiting();
    // The last result and the score, with the turns played.
    void Repeat();
    // The score line from the player's side, for the score label.
    std::string ScoreLine(const std::string& caption) const;
    // How the match ended, with the final score, for the box that ends it.
    std::string MatchEnd() const;
    // How the match ended for the player, by ear.
    platform::Sound MatchEndSound() const;

    // The aim moved: said where it stops once the keys are quiet.
    void AimMoved(std::int32_t x, std::int32_t y);
    void AimShown(std::int32_t x, std::int32_t y);
    void ReadAim(std::int32_t aimX, std::int32_t aimY, std::int32_t ballX, std::int32_t ballY);
    // A kick or the turn's end makes any aim waiting to be said old news.
    void Quiet();
    // A new match: nothing said of the last one.
    void Forget();

private:
    bool PlayerSide(std::int32_t side) const;
    // The side the player plays, or -1 before the sides are known.
    std::int32_t PlayersSide() const;
    std::string Score() const;
    void Say(const std::string& words);

    platform::Form& m_window;
    const Referee& m_referee;
    platform::QuietSay m_aim;
    // The last result told, with its score, and whether a key came after it.
    std::string m_lastResult;
    bool m_lastCut = false;
    bool m_starSpent = false;
    // The player's stars as last told, or -1 before the first turn of a match.
    std::int32_t m_starsTold = -1;
};

}  // namespace match
