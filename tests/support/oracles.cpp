/*
 * Works out expected results from the arguments alone: points and turns of a match, when it ends,
 * the texts shown for it, and tournament places and totals. MatchOver gets both sides' turn counts
 * from TurnsPlayed, while the other functions stand on their own. Nothing is kept between calls,
 * so they can be called in any order. Teams are numbered from 1 and sides from 0, and neither is
 * range-checked.
 */
#include "support/oracles.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace support::oracle {

std::int32_t Points(std::int32_t own, std::int32_t other) {
    std::int32_t bonus = 0;
    if (own > other) bonus = 10;
    if (own == other) bonus = 5;
    return own + bonus;
}

std::int32_t TurnsPlayed(std::int32_t side, std::int32_t nextTurn) {
    // Turns 1, 3, 5, ... are side 0's; 2, 4, 6, ... side 1's.
    std::int32_t turns = 0;
    // Adds 1 when the parity of the turn and the side agree. With nextTurn 6 the turns are 1 to 5,
    // so side 0 gets 3 and side 1 gets 2; with nextTurn 1 nobody has played.
    for (std::int32_t turn = 1; turn < nextTurn; ++turn) turns += (turn % 2 == 1) == (side == 0);
    return turns;
}

std::int32_t SideToPlay(std::int32_t nextTurn) {
    return nextTurn % 2 == 1 ? 0 : 1;
}

bool MatchOver(bool fiveShots, std::int32_t nextTurn, std::int32_t goals0, std::int32_t goals1) {
    const std::int32_t turns0 = TurnsPlayed(0, nextTurn);
    const std::int32_t turns1 = TurnsPlayed(1, nextTurn);
    // Goals play no part here, so a level score also ends the match, first at nextTurn 11.
    if (fiveShots) return turns0 >= 5 && turns1 >= 5;
    // Equal turn counts let side 1 answer: at nextTurn 12 the turns stand 6 to 5 and the match
    // goes on whatever the score.
    return turns0 == turns1 && turns1 >= 5 && goals0 != goals1;
}

std::string ScoreLine(std::int32_t goals0, std::int32_t goals1, std::int32_t turns0,
                      std::int32_t turns1) {
    // The line as the rules picture it, "G0:G1 (T0:T1)", each letter pair filled in.
    const std::pair<const char*, std::int32_t> fields[] = {
        {"G0", goals0}, {"G1", goals1}, {"T0", turns0}, {"T1", turns1}};
    std::string line = "G0:G1 (T0:T1)";
    for (const auto& [field, value] : fields) {
        // Numbers contain no letters, so a value already filled in can't be taken for a later
        // label. Goals 3 and 2 with turns 5 and 4 give "3:2 (5:4)".
        line.replace(line.find(field), 2, std::to_string(value));
    }
    return line;
}

std::string Stars(std::int32_t stars) {
    // A blank before every star: " * * *" for three, nothing for none.
    std::string text(static_cast<std::size_t>(std::max(stars, 0)) * 2, '*');
    for (std::size_t i = 0; i < text.size(); i += 2) text[i] = ' ';
    return text;
}

std::string MatchMessage(std::int32_t goals0, std::int32_t goals1, const std::string& name0,
                         const std::string& name1) {
    // By the sign of the goal difference: side 1 ahead, level, side 0 ahead.
    const std::string messages[] = {name1 + " win!", "Game draw", name0 + " win!"};
    // The difference of the two comparisons is -1, 0 or 1, and adding 1 makes it an index: 2:3
    // gives -1, so entry 0, side 1's win.
    const int sign = (goals0 > goals1) - (goals0 < goals1);
    return messages[sign + 1];
}

std::string TournamentMessage(std::int32_t place) {
    if (place == 1) return "Congratulations! You win the tournament! Your rating points: XX";
    return "Tournament is over! Your result: " + std::to_string(place) + " place";
}

Totals Places(const Totals& totals) {
    Totals places{};
    for (std::int32_t team = 1; team <= 6; ++team) {
        std::int32_t ahead = 0;
        for (std::int32_t other = 1; other <= 6; ++other) {
            const auto t = static_cast<std::size_t>(team), o = static_cast<std::size_t>(other);
            // The index breaks ties, so no two teams share a place and the places are always 1 to
            // 6.
            if (totals[o] > totals[t] || (totals[o] == totals[t] && other < team)) ++ahead;
        }
        places[static_cast<std::size_t>(team)] = ahead + 1;
    }
    return places;
}

std::int32_t BookedTotal(const std::array<std::int32_t, 7>& row, std::int32_t team) {
    std::int32_t sum = 0;
    for (std::int32_t other = 1; other <= 6; ++other) {
        const std::int32_t cell = row[static_cast<std::size_t>(other)];
        // A booked 0 passes but adds nothing; negative marks are left out. Index 0 of the row is
        // never read.
        if (other != team && cell >= 0) sum += cell;
    }
    return sum;
}

}  // namespace support::oracle
