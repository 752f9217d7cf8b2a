/*
 * Rewrites menu captions for speech by plain text matching; a caption without the expected marker
 * comes back unchanged.
 */
#include "menus/spoken.h"

#include <string_view>

namespace menus {

std::string SpokenMatchLine(const std::string& caption) {
    constexpr std::string_view kVs = " VS ";
    const std::size_t at = caption.find(kVs);
    if (at == std::string::npos) return caption;
    return caption.substr(0, at) + " versus " + caption.substr(at + kVs.size());
}

std::string SpokenModeLink(const std::string& caption) {
    constexpr std::string_view kGame = "Game: ";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (caption.rfind(kGame, 0) != 0) return caption;
    return "Game mode: " + caption.substr(kGame.size()) + ", activate to change";
}

}  // namespace menus
