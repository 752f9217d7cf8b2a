/*
 * Turns the command line into an Options value, or into nothing when it is wrong. ParseOptions
 * walks the arguments once and hands numbers to ParseCount and key names to ParseKeysym; a refusal
 * by either ends the whole parse without a message, and main() then prints the usage text.
 * Defaults come from the initialisers in Options, so an option left out keeps its default, and
 * when one is repeated the last use wins.
 */
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace press_latency {

// Goes to stderr because stdout carries the key=value results. The defaults in brackets are typed
// out by hand, so a change to an initialiser in Options has to be made here too.
void Usage() {
    std::fprintf(
        stderr,
        "usage: press_latency (--game PATH | --bare-only) --bare PATH [--fair PATH]\n"
        "                     [--presses N]\n"
        "                     [--input pointer|key:KEY] [--frame-timeout MS]\n"
        "                     [--run-timeout S] [--samples FILE] [--dump DIR [--dump-count N]]\n"
        "                     [--verbose]\n"
        "  Starts the game and the bare widget on $DISPLAY and times N of the game's kicks\n"
        "  and N presses on the bare widget, from the input event sent through XTEST to the\n"
        "  first painted frame that shows the ball in its new place. Prints key=value lines.\n"
        "  --presses N        kicks timed, and bare presses timed (200)\n"
        "  --fair PATH        also time the fair anchor, which draws the kick's frame in\n"
        "                     plain Qt, as many presses again, beside the bare widget\n"
        "  --bare-only        time the anchors alone; the game is not started\n"
        "  --input            pointer: a left-button press (the default); key:KEY: a key\n"
        "                     press, KEY a key name (Return, space, a letter or a digit)\n"
        "                     or a keysym in hex (0xff0d), with the focus on the window;\n"
        "                     the game's kick by Space or Return goes where its aim\n"
        "                     cross is, taken to (60, 23) by untimed arrow keys first\n"
        "  --frame-timeout MS an event that moved no ball by then is not counted (1000)\n"
        "  --run-timeout S    give up after S seconds in all (3600)\n"
        "  --samples FILE     write every timed event: who, ms, upper bound ms, reports\n"
        "  --dump DIR         write the window before and at the timed frame as PPM files,\n"
        "                     for the first N events of each (3)\n"
        "Exit codes: 0 measured, 2 a step timed out, 3 a program ended early, 4 not\n"
        "started, 5 no X server or extension, 64 usage.\n");
}

namespace {

// Accepts a whole decimal number from 1 to `most`. Since `most` is itself 32 bits wide, the
// narrowing cast at the end loses nothing.
std::optional<std::int32_t> ParseCount(const char* text, std::int32_t most) {
    char* end = nullptr;
    // strtol reports overflow through errno but does not reset it on success, so a stale error
    // would refuse a good number.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // `end == text` catches text with no number in it, and `*end` catches a tail: "12ms" stops at
    // the m and is refused.
    if (errno != 0 || end == text || *end != '\0' || value < 1 || value > most) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Names are matched exactly, so "return" is refused. A single letter or digit is its own keysym,
// because X gives these characters their ASCII codes.
std::optional<std::uint32_t> ParseKeysym(std::string_view name) {
    if (name == "Return") return 0xff0d;
    if (name == "space") return 0x20;
    if (name == "Escape") return 0xff1b;
    if (name == "Left") return 0xff51;
    if (name == "Up") return 0xff52;
    if (name == "Right") return 0xff53;
    if (name == "Down") return 0xff54;
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c);
        // Folds a capital to the small letter, so "K" gives 0x6b like "k"; the timed press holds
        // no Shift.
        if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A' + 'a');
        if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c);
    }
    // The size test refuses a bare "0x". Hex needs the prefix: "5" alone is the digit key.
    if (name.size() > 2 && name.substr(0, 2) == "0x") {
        const std::string text(name.substr(2));
        char* end = nullptr;
        const unsigned long value = std::strtoul(text.c_str(), &end, 16);
        // No errno check is needed: on overflow strtoul returns its largest value, which is over
        // the limit.
        if (*end == '\0' && value > 0 && value <= 0x1fffffff)
            return static_cast<std::uint32_t>(value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (std::int32_t i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // The two switches come before the test for a value, so either may be the last argument.
        if (arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (arg == "--bare-only") {
            options.bareOnly = true;
            continue;
        }
        if (!hasValue) return std::nullopt;
        // Takes the next argument whatever it looks like: in "--game --verbose" the second word
        // becomes the path.
        const char* value = argv[++i];
        if (arg == "--game") {
            options.game = value;
        } else if (arg == "--bare") {
            options.bare = value;
        } else if (arg == "--fair") {
            options.fair = value;
        } else if (arg == "--presses") {
            const auto n = ParseCount(value, 100000);
            if (!n) return std::nullopt;
            options.presses = *n;
        } else if (arg == "--input") {
            const std::string_view text = value;
            if (text == "pointer") {
                options.input.kind = Input::Kind::Pointer;
            } else if (text.substr(0, 4) == "key:") {
                // "key:" with nothing after it passes an empty name, which ParseKeysym refuses.
                const auto keysym = ParseKeysym(text.substr(4));
                if (!keysym) return std::nullopt;
                options.input.kind = Input::Kind::Key;
                options.input.keysym = *keysym;
            } else {
                return std::nullopt;
            }
        } else if (arg == "--frame-timeout") {
            const auto n = ParseCount(value, 60000);
            if (!n) return std::nullopt;
            options.frameTimeoutMs = *n;
        } else if (arg == "--run-timeout") {
            const auto n = ParseCount(value, 86400);
            if (!n) return std::nullopt;
            options.runTimeoutS = *n;
        } else if (arg == "--samples") {
            options.samples = value;
        } else if (arg == "--dump") {
            options.dumpDir = value;
        } else if (arg == "--dump-count") {
            const auto n = ParseCount(value, 100000);
            if (!n) return std::nullopt;
            options.dumpCount = *n;
        } else {
            return std::nullopt;
        }
    }
    // Checked after the loop because options come in any order. The bare widget is required even
    // with --bare-only, which lifts only the need for a game.
    if ((options.game.empty() && !options.bareOnly) || options.bare.empty()) return std::nullopt;
    return options;
}

// One program under test, in a process group of its own so that ending it ends whatever

}  // namespace press_latency
