#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Conversion of a floating-point value to a whole number: nearest, ties to even.
std::int32_t RoundHalfEven(double value);

// floor(r * n) in single precision: the game's one way of scaling a random value r,
// 0 <= r < 1, to a whole number: 0..n-1 for n > 0, n..0 for n <= 0 (floor goes toward
// minus infinity).
std::int32_t ScaleDraw(float r, std::int32_t n);

// A whole number as text: decimal digits, a minus sign when negative, no blank.
std::string Str(std::int32_t value);

// A whole number as the drawing surface prints it: a blank where a minus sign would
// stand, the digits, and a blank behind.
std::string NumberForm(std::int32_t value);

}  // namespace platform
