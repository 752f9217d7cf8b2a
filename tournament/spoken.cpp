/*
 * Turns the window's captions and standings into sentences for a screen reader. SpokenTour
 * rewrites a caption by plain text replacement and cleans it line by line; SpokenTourNews joins
 * that result into one announcement. The replacements depend on the exact wording and punctuation
 * that frmt.cpp puts into its captions.
 */
#include "tournament/spoken.h"

#include <cctype>
#include <string_view>

#include "platform/speech.h"

namespace tournament {

namespace {

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, since an empty text is found at every position.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

bool Digit(char c) {
    // The cast matters for bytes outside ASCII in a team name: isdigit is undefined for a negative
    // char other than EOF.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// " (3:2)" at the end of a line becomes ", 3 to 2".
void SayScores(std::string& text) {
    // A bracket that does not hold digits, a colon and digits is left as it is, and the search
    // goes on one character later.
    for (std::size_t open = text.find(" ("); open != std::string::npos;
         open = text.find(" (", open + 1)) {
        std::size_t i = open + 2;
        const std::size_t home = i;
        while (i < text.size() && Digit(text[i])) ++i;
        if (i == home || i >= text.size() || text[i] != ':') continue;
        const std::size_t colon = i++;
        const std::size_t away = i;
        while (i < text.size() && Digit(text[i])) ++i;
        if (i == away || i >= text.size() || text[i] != ')') continue;
        // i stands on the closing bracket, so for " (3:2)" the length i + 1 - open is 6, the whole
        // score with its leading space.
        text.replace(open, i + 1 - open,
                     ", " + text.substr(home, colon - home) + " to " + text.substr(away, i - away));
    }
}

}  // namespace

std::string SpokenTour(const std::string& caption) {
    std::string text = caption;
    ReplaceAll(text, "\r\n", "\n");
    ReplaceAll(text, "Tour #", "Tour ");
    ReplaceAll(text, " VS ", " versus ");
    SayScores(text);
    // Line by line, as words, without the blank lines and the indents.
    std::string spoken;
    std::size_t start = 0;
    // With <= a caption that ends in a line break yields one last empty piece, which is dropped
    // below; start then passes the size and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = platform::SpokenWords(text.substr(start, end - start));
        // The break goes in front of every line but the first, so none is left at either end for
        // SpokenTourNews to turn into a stray ". ".
        if (!line.empty()) spoken += (spoken.empty() ? "" : "\n") + line;
        start = end + 1;
    }
    return spoken;
}

}  // namespace tournament

namespace tournament {

std::string SpokenTourNews(const std::string& caption) {
    // The heading, then the matches one after another, a sentence each.
    std::string news = SpokenTour(caption);
    ReplaceAll(news, "\n", ". ");
    return news;
}

std::string SpokenPlace(const std::string& team, std::int32_t place, std::int32_t points) {
    return platform::SpokenWords(team) + " place " + std::to_string(place) + " of 6, " +
           std::to_string(points) + (points == 1 ? " point" : " points");
}

std::string SpokenStandingsRow(const std::string& team, std::int32_t place, std::int32_t total,
                               const std::vector<StandingsCell>& cells) {
    std::string row = platform::SpokenWords(team) + ", place " + std::to_string(place) +
                      ", total " + std::to_string(total) + (total == 1 ? " point" : " points");
    // The first cell follows the total as a new sentence, the others follow as a list.
    const char* joint = ". ";
    for (const StandingsCell& cell : cells) {
        row += joint;
        joint = ", ";
        const std::string opponent = platform::SpokenWords(cell.opponent);
        // Any negative value reads as not played, so the caller must leave out the team's own -2
        // cell, as TellStandings does.
        if (cell.points < 0) {
            row += "not played against " + opponent;
        } else {
            row += std::to_string(cell.points) + " against " + opponent;
        }
    }
    return row;
}

std::string SpokenButtonNow(const std::string& caption) {
    return "Button now reads " + caption;
}

}  // namespace tournament
