#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A colour as the game names it: red, green and blue, each 0..255.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kButtonFace{192, 192, 192};
inline constexpr Rgb kLightGrey{224, 224, 224};

// Left, top, width and height in logical pixels of the owner's client area.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

enum class MouseButton { Left, Right, Middle, Other };

// The Shift, Control and Alt keys held, as the game sees them: any combination of
// these bits.
enum ModifierMask : std::int32_t { kShift = 1, kCtrl = 2, kAlt = 4 };

// A mouse press, with the position relative to the control that took it. Positions
// are single precision because the toolkit may report fractions at fractional scales.
struct MouseDown {
    MouseButton button = MouseButton::Left;
    std::int32_t modifiers = 0;
    float x = 0;
    float y = 0;
};

enum class FontWeight { Regular, Bold };

// A control's font. Sizes are in points at 96 logical pixels per inch, so the layout
// tables (given in pixels) and the type keep their proportions on every screen.
struct Font {
    double points = 8.25;
    FontWeight weight = FontWeight::Regular;
    bool underline = false;
};

enum class Align { Left, Center };

}  // namespace platform
