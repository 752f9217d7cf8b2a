#include "platform/marker.h"

namespace platform {

std::array<Marker::Offset, 4 * (Marker::kOuter - Marker::kInner + 1)> Marker::Pixels() {
    std::array<Offset, 4 * (kOuter - kInner + 1)> pixels{};
    std::size_t i = 0;
    for (std::int32_t d = kInner; d <= kOuter; ++d) {
        pixels[i++] = {-d, 0};
        pixels[i++] = {d, 0};
        pixels[i++] = {0, -d};
        pixels[i++] = {0, d};
    }
    return pixels;
}

Marker::Marker(Form& owner, std::int32_t x, std::int32_t y, Rgb color)
    : Drawn(owner), m_x(x), m_y(y) {
    SetBorderColor(color);
    // Shown only when the game asks for it.
    SetVisible(false);
}

void Marker::SetPoint(std::int32_t x, std::int32_t y) {
    if (x == m_x && y == m_y) return;
    m_x = x;
    m_y = y;
    // A hidden marker moves without a repaint: the window looks the same.
    if (Visible()) Changed();
}

}  // namespace platform
