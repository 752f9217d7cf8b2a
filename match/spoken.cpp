/*
 * Turns match captions and numbers into short phrases for a screen reader. The functions keep no
 * state and speak nothing themselves; they return strings for the caller to say. Input comes
 * either as a caption to be read, such as a banner, star line or score line, or as numbers already
 * in the player's order. A banner or score line that is not recognised gets a plainer reading
 * instead of an error.
 */
#include "match/spoken.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "match/shot_rules.h"
#include "platform/speech.h"

namespace match {

namespace {

// (98 + 134) / 2 = 116, the x from which SpokenPoint measures left and right.
constexpr std::int32_t kGoalCentreX = (kLeftPostX + kRightPostX) / 2;

std::string Number(long n) {
    return std::to_string(n);
}

// Index 0 is the side written first in the caption, for goals and turns alike.
struct ScoreLine {
    long goals[2] = {0, 0};
    long shots[2] = {0, 0};
};

// Only a whole score line, "2:1 (3:2)", is read as one.
bool ReadScoreLine(const std::string& caption, ScoreLine& line) {
    char close = 0;
    int used = 0;
    // %n stores how many characters were read but does not count in sscanf's result, so a full
    // match is 5. "2:1 (3:2)" gives 9, its whole length; "2:1 (3:2) x" also gives 9 but is 11
    // long, so it is refused. A refused caption may leave line partly filled.
    return std::sscanf(caption.c_str(), "%ld:%ld (%ld:%ld%c%n", &line.goals[0], &line.goals[1],
                       &line.shots[0], &line.shots[1], &close, &used) == 5 &&
           close == ')' && static_cast<std::size_t>(used) == caption.size();
}

}  // namespace

std::string SpokenBanner(const std::string& caption) {
    struct Word {
        std::string_view caption;
        std::string_view spoken;
    };
    // The captions must equal the texts of KickBanner and SkipBanner character for character,
    // spaces included; one changed there alone would miss this table and go to
    // platform::SpokenWords.
    static constexpr Word kWords[] = {
        {"G O A L ! ! !", "Goal"},
        {"CATCH!", "Caught"},
        {"m i s s !", "Missed"},
        {"skip shoot", "Skipped"},
    };
    for (const Word& word : kWords) {
        if (caption == word.caption) return std::string(word.spoken);
    }
    return platform::SpokenWords(caption);
}

std::string SpokenStars(const std::string& caption) {
    const std::int32_t stars = StarsShown(caption);
    // Zero is worded here to get a capital: SpokenStarCount returns it in small letters.
    if (stars == 0) return "No bonus stars";
    return SpokenStarCount(stars);
}

std::string SpokenScore(const std::string& caption) {
    ScoreLine line;
    // Anything but a whole score line is said as it is written.
    if (!ReadScoreLine(caption, line)) return caption;
    return "Score " + Number(line.goals[0]) + " to " + Number(line.goals[1]) + ", turns " +
           Number(line.shots[0]) + " and " + Number(line.shots[1]);
}

std::string SpokenScoreLine(const std::string& caption, bool sidesKnown, bool playerFirst) {
    ScoreLine line;
    // With the sides unknown, SpokenScore gives the neutral "Score 2 to 1" form; an unreadable
    // caption comes back from it as written.
    if (!sidesKnown || !ReadScoreLine(caption, line)) return SpokenScore(caption);
    const int player = playerFirst ? 0 : 1;
    const int other = 1 - player;
    return SpokenScoreNow(static_cast<std::int32_t>(line.goals[player]),
                          static_cast<std::int32_t>(line.goals[other])) +
           ", turns " + Number(line.shots[player]) + " and " + Number(line.shots[other]);
}

std::string SpokenShooter(const std::string& caption) {
    // An empty name stays empty, or the label would be read as " to shoot" with no team.
    return caption.empty() ? caption : platform::SpokenWords(caption) + " to shoot";
}

std::string SpokenStarCount(std::int32_t stars) {
    if (stars <= 0) return "no bonus stars";
    if (stars == 1) return "1 bonus star";
    return Number(stars) + " bonus stars";
}

std::int32_t StarsShown(const std::string& starLine) {
    return static_cast<std::int32_t>(std::count(starLine.begin(), starLine.end(), '*'));
}

std::string SpokenScoreNow(std::int32_t playerGoals, std::int32_t otherGoals) {
    if (playerGoals == otherGoals) return Number(playerGoals) + " all";
    return std::string(playerGoals > otherGoals ? "You lead " : "You trail ") +
           Number(playerGoals) + " to " + Number(otherGoals);
}

std::string SpokenTurns(std::int32_t playerTurns, std::int32_t otherTurns) {
    return "turns " + Number(playerTurns) + " and " + Number(otherTurns);
}

std::string SpokenResult(const std::string& kicker, bool player, TurnResult result,
                         bool starSpent) {
    // The player is addressed as "you", so kicker goes unused here, as starSpent does for the
    // computer. Each of the four results returns inside this switch, which keeps the player out of
    // the wording below.
    if (player) {
        std::string words = starSpent ? "Star spent. " : "";
        switch (result) {
            case TurnResult::Goal:
                return words + "You score";
            case TurnResult::Catch:
                return words + "Caught";
            case TurnResult::Miss:
                return words + "You miss";
            case TurnResult::Skip:
                return words + "You skip";
        }
    }
    std::string words = platform::SpokenWords(kicker) + " ";
    switch (result) {
        case TurnResult::Goal:
            return words + "scores";
        case TurnResult::Catch:
            return words + "is caught";
        case TurnResult::Miss:
            return words + "misses";
        case TurnResult::Skip:
            break;
    }
    return words + "skips";
}

std::string SpokenTurnOpening(std::int32_t stars, bool withStars) {
    if (!withStars) return "Your kick";
    if (stars <= 0) return "Your kick, no stars";
    return "Your kick, " + Number(stars) + (stars == 1 ? " star" : " stars");
}

std::string SpokenShortKick(std::int32_t starsLeft) {
    if (starsLeft <= 0) return "Short. No stars left, S to skip";
    return "Short. Kick again for a star, or S to skip. " + Number(starsLeft) +
           (starsLeft == 1 ? " star left" : " stars left");
}

std::string SpokenMatchEnd(const std::string& playerTeam, std::int32_t playerGoals,
                           const std::string& otherTeam, std::int32_t otherGoals) {
    if (playerGoals == otherGoals) return "Draw, " + Number(playerGoals) + " all";
    const bool won = playerGoals > otherGoals;
    const std::int32_t high = std::max(playerGoals, otherGoals);
    const std::int32_t low = std::min(playerGoals, otherGoals);
    // The winner is named with the higher score first, so 2 for the player and 4 for the other
    // side reads "wins 4 to 2" after the other team's name.
    return platform::SpokenWords(won ? playerTeam : otherTeam) + (won ? " win " : " wins ") +
           Number(high) + " to " + Number(low);
}

std::string SpokenPoint(std::int32_t x, std::int32_t y) {
    std::string across;
    if (x == kGoalCentreX) {
        across = "at the centre";
    } else if (x < kGoalCentreX) {
        across = Number(kGoalCentreX - x) + " left";
    } else {
        across = Number(x - kGoalCentreX) + " right";
    }
    std::string up;
    // y grows downward, so a smaller y is further up. The point (110, 44) is 116 - 110 = 6 left
    // and 44 - 24 = 20 down.
    if (y == kGoalLineY) {
        up = "on the goal line";
    } else if (y < kGoalLineY) {
        up = Number(kGoalLineY - y) + " up";
    } else {
        up = Number(y - kGoalLineY) + " down";
    }
    return across + ", " + up;
}

std::string SpokenAimAndBall(std::int32_t aimX, std::int32_t aimY, std::int32_t ballX,
                             std::int32_t ballY) {
    return "Aim " + SpokenPoint(aimX, aimY) + ". Ball " + SpokenPoint(ballX, ballY);
}

std::string SpokenAimShown(std::int32_t aimX, std::int32_t aimY) {
    return "Aim " + SpokenPoint(aimX, aimY) + ". Arrows move it, Space kicks";
}

}  // namespace match
