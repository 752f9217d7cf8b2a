/*
 * Stateless conversions from floating-point values to whole numbers, and from those to text.
 */
#include "platform/numbers.h"

#include <cmath>

namespace platform {

std::int32_t RoundHalfEven(double value) {
    // Ties go to even only under the default rounding mode: 2.5 gives 2, 3.5 gives 4.
    return static_cast<std::int32_t>(std::nearbyint(value));
}

std::int32_t ScaleDraw(float r, std::int32_t n) {
    return static_cast<std::int32_t>(std::floor(r * static_cast<float>(n)));
}

std::string Str(std::int32_t value) {
    return std::to_string(value);
}

std::string NumberForm(std::int32_t value) {
    std::string text = value < 0 ? "" : " ";
    text += Str(value);
    text += ' ';
    return text;
}

}  // namespace platform
