/*
 * Turns the captions the player sees into sentences for a screen reader. SpokenSetup is built from
 * the match, stars and mode helpers, so rewording one of those rewords it too.
 */
#include "menus/spoken.h"

#include <string_view>

#include "platform/speech.h"

namespace menus {

std::string SpokenMatchLine(const std::string& caption) {
    constexpr std::string_view kVs = " VS ";
    const std::size_t at = caption.find(kVs);
    if (at == std::string::npos) return platform::SpokenWords(caption);
    // Splits at the first separator: in "Honduras VS Enemy-7" it is found at 8 and is 4 long, so
    // the second name starts at 12.
    return platform::SpokenWords(caption.substr(0, at)) + " versus " +
           platform::SpokenWords(caption.substr(at + kVs.size()));
}

std::string SpokenModeLink(const std::string& caption) {
    constexpr std::string_view kGame = "Game: ";
    // Searching back from position 0 matches only a prefix; a caption without it is returned
    // unchanged, with no hint about activating.
    if (caption.rfind(kGame, 0) != 0) return caption;
    return "Game mode " + caption.substr(kGame.size()) + ", activate to change";
}

}  // namespace menus

namespace menus {

namespace {

// "Game: 5 shoots" is the mode "5 shoots".
std::string ModeOf(const std::string& caption) {
    constexpr std::string_view kGame = "Game: ";
    return caption.rfind(kGame, 0) == 0 ? caption.substr(kGame.size()) : caption;
}

}  // namespace

std::string SpokenStarsChosen(std::int32_t stars) {
    // Only exactly 1 is singular, so 0 gives "0 bonus stars each".
    return std::to_string(stars) + (stars == 1 ? " bonus star each" : " bonus stars each");
}

std::string SpokenSetup(const std::string& matchLine, std::int32_t stars,
                        const std::string& modeCaption) {
    return SpokenMatchLine(matchLine) + ". " + SpokenStarsChosen(stars) + ". Game mode " +
           ModeOf(modeCaption) + ", G changes it";
}

std::string SpokenModeNow(const std::string& modeCaption) {
    return "Game mode now " + ModeOf(modeCaption);
}

std::string SpokenOrderNow(bool playerFirst, const std::string& otherTeam) {
    // otherTeam is read only when the player shoots second.
    return playerFirst ? std::string("You shoot first")
                       : platform::SpokenWords(otherTeam) + " shoots first";
}

}  // namespace menus
