#include "tournament/spoken.h"

#include <cctype>
#include <string_view>

namespace tournament {

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

bool Digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// " (3:2)" at the end of a line becomes ", 3 to 2".
void SayScores(std::string& text) {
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
        text.replace(open, i + 1 - open,
                     ", " + text.substr(home, colon - home) + " to " + text.substr(away, i - away));
    }
}

}  // namespace

std::string SpokenTour(const std::string& caption) {
    std::string spoken = caption;
    ReplaceAll(spoken, "\r\n", "\n");
    ReplaceAll(spoken, "Tour #", "Tour ");
    ReplaceAll(spoken, " VS ", " versus ");
    SayScores(spoken);
    return spoken;
}

}  // namespace tournament

namespace tournament {

std::string SpokenTourNews(const std::string& caption) {
    // The heading, then the matches one after another.
    std::string news;
    std::string line;
    int pieces = 0;
    auto flush = [&] {
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos) {
            if (pieces == 1) news += " ";
            if (pieces > 1) news += "; ";
            news += line.substr(first, line.find_last_not_of(' ') + 1 - first);
            ++pieces;
        }
        line.clear();
    };
    for (const char c : SpokenTour(caption)) {
        if (c == '\n') {
            flush();
        } else {
            line += c;
        }
    }
    flush();
    return news;
}

std::string SpokenPlace(const std::string& team, std::int32_t place, std::int32_t points) {
    return team + ": place " + std::to_string(place) + " of 6, " + std::to_string(points) +
           (points == 1 ? " point" : " points");
}

std::string SpokenStandingsRow(const std::string& team, std::int32_t place, std::int32_t total,
                               const std::vector<StandingsCell>& cells) {
    std::string row = team + ", place " + std::to_string(place) + ", total " +
                      std::to_string(total) + (total == 1 ? " point" : " points");
    const char* joint = ": ";
    for (const StandingsCell& cell : cells) {
        row += joint;
        joint = ", ";
        if (cell.points < 0) {
            row += "not played against " + cell.opponent;
        } else {
            row += std::to_string(cell.points) + " against " + cell.opponent;
        }
    }
    return row;
}

std::string SpokenButtonNow(const std::string& caption) {
    return "Button now reads " + caption;
}

}  // namespace tournament
