#pragma once

#include <cstdint>
#include <string>

// What a screen reader says as a match is played. The captions stay as the player sees
// them; these are their words. A turn of the game lasts two to four seconds and a
// screen reader speaks one utterance after another, so each moment gets one short
// sentence or two, in words and numbers only: no symbol that a reader would name.
namespace match {

// How a turn ended.
enum class TurnResult { Goal, Catch, Miss, Skip };

// The result banner as a word: "G O A L ! ! !" is said "Goal".
std::string SpokenBanner(const std::string& caption);
// The star line by its count: " * * *" is said "3 bonus stars".
std::string SpokenStars(const std::string& caption);
// The score line: "2:1 (3:2)" is said "Score 2 to 1, turns 3 and 2".
std::string SpokenScore(const std::string& caption);
// The score line from the player's side, whichever side shoots first: "2:1 (3:2)" with
// the player second is said "You trail 1 to 2, turns 2 and 3". Without knowing the
// player's side it is said as SpokenScore says it.
std::string SpokenScoreLine(const std::string& caption, bool sidesKnown, bool playerFirst);
// The shooting side's name: "Enemy-10" is said "Enemy 10 to shoot".
std::string SpokenShooter(const std::string& caption);

// Stars as counted in words: "no bonus stars", "1 bonus star", "3 bonus stars".
std::string SpokenStarCount(std::int32_t stars);
// The number of stars a star line shows: " * *" holds 2.
std::int32_t StarsShown(const std::string& starLine);

// The score from the player's side, the player's goals first: "1 all", "You lead 2 to 1",
// "You trail 0 to 3".
std::string SpokenScoreNow(std::int32_t playerGoals, std::int32_t otherGoals);
// The turns played, the player's first: "turns 3 and 2".
std::string SpokenTurns(std::int32_t playerTurns, std::int32_t otherTurns);
// A turn's result with who kicked: the player's "You score", "Caught", "You miss", "You
// skip"; the computer's "Ko 1 scores", "Ko 1 is caught", "Ko 1 misses", "Ko 1 skips". A
// kick of the player's paid with a star says so first: "Star spent. You score". The
// computer's star, spent on nearly every turn while it has one, is left to its star
// line: a second of speech in a turn that has none to spare.
std::string SpokenResult(const std::string& kicker, bool player, TurnResult result, bool starSpent);
// The player's turn opens: "Your kick, 2 stars", or, when the player knows the count
// already, "Your kick": a second a turn that a listener waits less.
std::string SpokenTurnOpening(std::int32_t stars, bool withStars);
// The player's kick stopped short of the goal line: "Short. Kick again for a star, or S
// to skip. 2 stars left"; with none left, "Short. No stars left, S to skip".
std::string SpokenShortKick(std::int32_t starsLeft);
// The match is over: "Honduras win 4 to 2", "Ko 1 wins 4 to 2", "Draw, 3 all".
std::string SpokenMatchEnd(const std::string& playerTeam, std::int32_t playerGoals,
                           const std::string& otherTeam, std::int32_t otherGoals);
// A point of the pitch against the goal's centre and the goal line: "6 left, 20 down";
// "at the centre, on the goal line".
std::string SpokenPoint(std::int32_t x, std::int32_t y);
// Where the aim and the ball are: "Aim 6 left, 12 up. Ball at the centre, 200 down".
std::string SpokenAimAndBall(std::int32_t aimX, std::int32_t aimY, std::int32_t ballX,
                             std::int32_t ballY);
// The first key of a match shows the aim where every turn starts it, and tells the keys.
std::string SpokenAimShown(std::int32_t aimX, std::int32_t aimY);
// What the match window is, after its caption.
inline constexpr const char* kSpokenMatchWindow = "match";

}  // namespace match
