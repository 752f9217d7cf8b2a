/*
 * Decides from plain counts when a match ends and words its texts. The functions keep no state:
 * the referee passes its counters in, and the window shows the strings that come back.
 */
#include "match/match_rules.h"

#include "platform/numbers.h"

namespace match {

namespace {
// Five turns each.
constexpr std::int32_t kRegularTurns = 10;
}  // namespace

MatchMode ModeOf(bool fiveShotsMode) {
    return fiveShotsMode ? MatchMode::FiveShoots : MatchMode::ToWin;
}

bool MatchOver(MatchMode mode, std::int32_t shotNumber, std::int32_t goals0, std::int32_t goals1) {
    const bool regularTurnsPlayed = shotNumber > kRegularTurns;
    if (mode == MatchMode::FiveShoots) return regularTurnsPlayed;
    // An odd turn number comes next only when both sides have played equally often.
    const bool sidesLevelInTurns = shotNumber % 2 == 1;
    // After turn 10 the number is 11, which is odd, so 3:2 ends the match and 3:3 plays on. At 12
    // side 1 still has its reply to come, so a lead counts only at 13.
    return regularTurnsPlayed && sidesLevelInTurns && goals0 != goals1;
}

std::string ScoreLine(std::int32_t goals0, std::int32_t goals1, std::int32_t shots0,
                      std::int32_t shots1) {
    using platform::Str;
    return Str(goals0) + ":" + Str(goals1) + " (" + Str(shots0) + ":" + Str(shots1) + ")";
}

std::string StarText(std::int32_t stars) {
    std::string text;
    for (std::int32_t i = 0; i < stars; ++i) text += " *";
    return text;
}

std::string MatchMessage(std::int32_t goals0, std::int32_t goals1, const std::string& name0,
                         const std::string& name1) {
    // Only FiveShoots can get here level, as ToWin goes on until the goals differ.
    if (goals0 == goals1) return "Game draw";
    return (goals0 > goals1 ? name0 : name1) + " win!";
}

}  // namespace match
