#pragma once

#include <cstdint>
#include <string>

namespace match {

enum class MatchMode {
    FiveShoots,  // "Game: 5 shoots": five turns each, whatever the score
    ToWin,       // "Game: To Win!": on in pairs of turns until the goals differ
};

MatchMode ModeOf(bool fiveShotsMode);

// Whether the match is over once the turns before `shotNumber` have been played.
// goals0 and goals1 are the goals of side 0 and side 1.
bool MatchOver(MatchMode mode, std::int32_t shotNumber, std::int32_t goals0, std::int32_t goals1);

// The score line: goals of side 0 and side 1, then the turns each side has played.
std::string ScoreLine(std::int32_t goals0, std::int32_t goals1, std::int32_t shots0,
                      std::int32_t shots1);

// A side uses at most this many stars in a match; any more are lost.
inline constexpr std::int32_t kMaxStars = 5;

// One " *" per star; no stars give an empty text.
std::string StarText(std::int32_t stars);

// The message at the end of a match, naming the winner or the draw.
std::string MatchMessage(std::int32_t goals0, std::int32_t goals1, const std::string& name0,
                         const std::string& name1);

}  // namespace match
