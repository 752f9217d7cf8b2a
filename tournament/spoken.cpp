/*
 * Rewrites a copy of a caption step by step into words to be spoken, relying on the exact " VS "
 * and " (3:2)" layout that frmT::BuildTourList writes.
 */
#include "tournament/spoken.h"

#include <cctype>
#include <string_view>

namespace tournament {

namespace {

// The search resumes after the inserted text, so a replacement is never searched again. An empty
// `from` would match without end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

bool Digit(char c) {
    // The cast matters for bytes of non-ASCII names: isdigit is undefined for negative values
    // other than EOF.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// " (3:2)" at the end of a line becomes ", 3 to 2".
void SayScores(std::string& text) {
    for (std::size_t open = text.find(" ("); open != std::string::npos;
         open = text.find(" (", open + 1)) {
        std::size_t i = open + 2;
        const std::size_t home = i;
        while (i < text.size() && Digit(text[i])) ++i;
        // Without digits and a colon this is no score, so a bracketed word in a name stays as it
        // is.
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
