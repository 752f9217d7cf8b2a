/*
 * Rewords the captions of the match window's labels for a screen reader. Each function works from
 * the caption text alone, so a change to how a caption is written must be matched here.
 */
#include "match/spoken.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/numbers.h"

namespace match {

// The match is exact, spaces included; a caption missing from the table is spoken as written.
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
    // Counting asterisks ignores the spacing, so " * *" and "* *" both give 2.
    const auto stars = static_cast<std::int32_t>(std::count(caption.begin(), caption.end(), '*'));
    if (stars == 0) return "No bonus stars";
    if (stars == 1) return "1 bonus star";
    return platform::Str(stars) + " bonus stars";
}

std::string SpokenScore(const std::string& caption) {
    long goals0 = 0, goals1 = 0, shots0 = 0, shots1 = 0;
    char close = 0;
    // Set by %n, which sscanf leaves out of its result, hence 5 and not 6. For "2:1 (3:3)" it
    // becomes 9, the full length; trailing text would make the two differ.
    int used = 0;
    // Anything but a whole score line is said as it is written.
    if (std::sscanf(caption.c_str(), "%ld:%ld (%ld:%ld%c%n", &goals0, &goals1, &shots0, &shots1,
                    &close, &used) != 5 ||
        close != ')' || static_cast<std::size_t>(used) != caption.size()) {
        return caption;
    }
    auto number = [](long n) { return std::to_string(n); };
    return "Score " + number(goals0) + " to " + number(goals1) + ", turns " + number(shots0) +
           " and " + number(shots1);
}

std::string SpokenShooter(const std::string& caption) {
    // With no team name yet, the label stays silent instead of saying a bare "to shoot".
    return caption.empty() ? caption : caption + " to shoot";
}

}  // namespace match
