#include "match/spoken.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "match/shot_rules.h"
#include "platform/numbers.h"

namespace match {

std::string SpokenBanner(const std::string& caption) {
    struct Word {
        std::string_view caption;
        std::string_view spoken;
    };
    static constexpr Word kWords[] = {
        {"G O A L ! ! !", "Goal!"},
        {"CATCH!", "Catch!"},
        {"m i s s !", "Miss!"},
        {"skip shoot", "Skipped shot"},
    };
    for (const Word& word : kWords) {
        if (caption == word.caption) return std::string(word.spoken);
    }
    return caption;
}

std::string SpokenStars(const std::string& caption) {
    const auto stars = static_cast<std::int32_t>(std::count(caption.begin(), caption.end(), '*'));
    if (stars == 0) return "No bonus stars";
    if (stars == 1) return "1 bonus star";
    return platform::Str(stars) + " bonus stars";
}

namespace {

struct ScoreLine {
    long goals[2] = {0, 0};
    long shots[2] = {0, 0};
};

// Only a whole score line, "2:1 (3:2)", is read as one.
bool ReadScoreLine(const std::string& caption, ScoreLine& line) {
    char close = 0;
    int used = 0;
    return std::sscanf(caption.c_str(), "%ld:%ld (%ld:%ld%c%n", &line.goals[0], &line.goals[1],
                       &line.shots[0], &line.shots[1], &close, &used) == 5 &&
           close == ')' && static_cast<std::size_t>(used) == caption.size();
}

}  // namespace

std::string SpokenScore(const std::string& caption) {
    ScoreLine line;
    // Anything but a whole score line is said as it is written.
    if (!ReadScoreLine(caption, line)) return caption;
    auto number = [](long n) { return std::to_string(n); };
    return "Score " + number(line.goals[0]) + " to " + number(line.goals[1]) + ", turns " +
           number(line.shots[0]) + " and " + number(line.shots[1]);
}

std::string SpokenScoreLine(const std::string& caption, const std::string& firstTeam,
                            const std::string& secondTeam, bool playerFirst) {
    ScoreLine line;
    if (firstTeam.empty() || secondTeam.empty() || !ReadScoreLine(caption, line)) {
        return SpokenScore(caption);
    }
    const int player = playerFirst ? 0 : 1;
    const int other = 1 - player;
    const std::string& playerTeam = playerFirst ? firstTeam : secondTeam;
    const std::string& otherTeam = playerFirst ? secondTeam : firstTeam;
    return playerTeam + " " + std::to_string(line.goals[player]) + ", " + otherTeam + " " +
           std::to_string(line.goals[other]) + ", turns " + std::to_string(line.shots[player]) +
           " and " + std::to_string(line.shots[other]);
}

std::string SpokenShooter(const std::string& caption) {
    return caption.empty() ? caption : caption + " to shoot";
}

}  // namespace match

namespace match {

namespace {

constexpr std::int32_t kGoalCentreX = (kLeftPostX + kRightPostX) / 2;

std::string Number(std::int32_t n) {
    return std::to_string(n);
}

}  // namespace

std::string SpokenStarCount(std::int32_t stars) {
    if (stars <= 0) return "no bonus stars";
    if (stars == 1) return "1 bonus star";
    return Number(stars) + " bonus stars";
}

std::int32_t StarsShown(const std::string& starLine) {
    return static_cast<std::int32_t>(std::count(starLine.begin(), starLine.end(), '*'));
}

std::string SpokenTurnOpening(const std::string& team, bool player, std::int32_t stars) {
    std::string words = team + " to shoot";
    if (player) words += ", " + SpokenStarCount(stars);
    return words;
}

std::string SpokenResult(const std::string& kicker, const std::string& bannerCaption) {
    return kicker + ": " + SpokenBanner(bannerCaption);
}

std::string SpokenNamedScore(const std::string& playerTeam, std::int32_t playerGoals,
                             std::int32_t playerTurns, const std::string& otherTeam,
                             std::int32_t otherGoals, std::int32_t otherTurns) {
    return playerTeam + " " + Number(playerGoals) + ", " + otherTeam + " " + Number(otherGoals) +
           ", turns " + Number(playerTurns) + " and " + Number(otherTurns);
}

std::string SpokenShortKick(std::int32_t starsLeft) {
    const std::string stopped = "the ball stopped on the pitch; ";
    if (starsLeft <= 0) return stopped + "no star left, so S to skip";
    return stopped + "kick again for a star, or S to skip; " + Number(starsLeft) +
           (starsLeft == 1 ? " star left" : " stars left");
}

std::string SpokenApproach(const std::string& team) {
    return team + " makes an approach kick; the ball stopped on the pitch";
}

std::string SpokenStarSpent(const std::string& team, std::int32_t starsLeft) {
    return team + " spent a star, " + Number(std::max(starsLeft, 0)) + " left";
}

std::string SpokenPoint(std::int32_t x, std::int32_t y) {
    std::string across;
    if (x == kGoalCentreX) {
        across = "at the goal's centre";
    } else if (x < kGoalCentreX) {
        across = Number(kGoalCentreX - x) + " left of the goal's centre";
    } else {
        across = Number(x - kGoalCentreX) + " right of the goal's centre";
    }
    std::string up;
    if (y == kGoalLineY) {
        up = "on the goal line";
    } else if (y < kGoalLineY) {
        up = Number(kGoalLineY - y) + " above the goal line";
    } else {
        up = Number(y - kGoalLineY) + " below the goal line";
    }
    return across + ", " + up;
}

std::string SpokenAimAndBall(std::int32_t aimX, std::int32_t aimY, std::int32_t ballX,
                             std::int32_t ballY) {
    return "aim " + SpokenPoint(aimX, aimY) + "; ball " + SpokenPoint(ballX, ballY);
}

std::string SpokenAimShown(std::int32_t aimX, std::int32_t aimY) {
    return "aim " + SpokenPoint(aimX, aimY) +
           "; arrows move it, Space kicks, A reads the aim and the ball";
}

}  // namespace match
