#pragma once

#include <cstdint>
#include <string>

// What a screen reader says for the match window's captions. The captions stay as the
// player sees them; these are their words.
namespace match {

// The result banner as a word: "G O A L ! ! !" is said "Goal!".
std::string SpokenBanner(const std::string& caption);
// The star line by its count: " * * *" is said "3 bonus stars".
std::string SpokenStars(const std::string& caption);
// The score line: "2:1 (3:2)" is said "Score 2 to 1, turns 3 and 2".
std::string SpokenScore(const std::string& caption);
// The score line with both names, the player's side first whichever side shoots first:
// "2:1 (3:2)" with the player second is said "Honduras 1, Enemy-10 2, turns 2 and 3".
// Without both names it is said as SpokenScore says it.
std::string SpokenScoreLine(const std::string& caption, const std::string& firstTeam,
                            const std::string& secondTeam, bool playerFirst);
// The shooting side's name: "Honduras" is said "Honduras to shoot".
std::string SpokenShooter(const std::string& caption);

// What a screen reader is told as a match is played, beyond what its captions say.

// Stars as counted in words: "no bonus stars", "1 bonus star", "3 bonus stars".
std::string SpokenStarCount(std::int32_t stars);
// The number of stars a star line shows: " * *" holds 2.
std::int32_t StarsShown(const std::string& starLine);
// A turn opens: "Enemy-10 to shoot"; for the player also the stars left, "Honduras to
// shoot, 2 bonus stars".
std::string SpokenTurnOpening(const std::string& team, bool player, std::int32_t stars);
// A turn's result, with the side that kicked: "Enemy-10: Goal!".
std::string SpokenResult(const std::string& kicker, const std::string& bannerCaption);
// The score with both names, the player's side first whoever shot first:
// "Honduras 1, Enemy-10 0, turns 3 and 2".
std::string SpokenNamedScore(const std::string& playerTeam, std::int32_t playerGoals,
                             std::int32_t playerTurns, const std::string& otherTeam,
                             std::int32_t otherGoals, std::int32_t otherTurns);
// The player's kick stopped short of the goal line: "the ball stopped on the pitch; kick
// again for a star, or S to skip; 1 star left".
std::string SpokenShortKick(std::int32_t starsLeft);
// The computer's first kick of a turn, which always stops on the pitch.
std::string SpokenApproach(const std::string& team);
// A kick after the first, which cost a star: "Honduras spent a star, 1 left".
std::string SpokenStarSpent(const std::string& team, std::int32_t starsLeft);
// A point of the pitch against the goal: "6 left of the goal's centre, 20 below the goal
// line"; "at the goal's centre, on the goal line".
std::string SpokenPoint(std::int32_t x, std::int32_t y);
// Where the aim and the ball are: "aim 6 left of ..., 12 above the goal line; ball ...".
std::string SpokenAimAndBall(std::int32_t aimX, std::int32_t aimY, std::int32_t ballX,
                             std::int32_t ballY);
// The first key of a match shows the aim where every turn starts it, and tells the keys.
std::string SpokenAimShown(std::int32_t aimX, std::int32_t aimY);
// What the match window is, after its caption.
inline constexpr const char* kSpokenMatchWindow = "match";

}  // namespace match
