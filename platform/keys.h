#pragma once

#include <cstdint>

namespace platform {

// The keys the game reads itself; a control's own keys (Space on a button, typing in a
// text box) never come this way.
enum class Key { Other, Left, Right, Up, Down, Space, Enter, Letter };

// A key pressed on a window and taken by none of its controls. The modifiers use the
// bits of ModifierMask (types.h).
struct KeyDown {
    Key key = Key::Other;
    // For Key::Letter: the letter in upper case, 'A'..'Z'.
    char letter = 0;
    std::int32_t modifiers = 0;
    // Held down, the key comes again and again: every press after the first is a repeat.
    bool repeat = false;
};

// How the window's own client area gained or lost the focus.
enum class FocusChange {
    In,            // given by the program or by the window system
    InByKeyboard,  // Tab, Shift+Tab or an arrow key moved it here
    Out,
};

}  // namespace platform
