#pragma once

#include <array>
#include <cstdint>

#include "platform/drawn.h"
#include "platform/types.h"

namespace platform {

// A cross whose four arms leave the centre pixel open, so that the pixel it marks stays
// in sight: a point to aim at, drawn over the other drawn elements.
class Marker : public Drawn {
public:
    // Offsets from the centre of every pixel of the cross: 2 to 4 pixels out in each of
    // the four directions.
    static constexpr std::int32_t kInner = 2;
    static constexpr std::int32_t kOuter = 4;
    struct Offset {
        std::int32_t dx;
        std::int32_t dy;
    };
    static std::array<Offset, 4 * (kOuter - kInner + 1)> Pixels();

    Marker(Form& owner, std::int32_t x, std::int32_t y, Rgb color);
    std::int32_t X() const { return m_x; }
    std::int32_t Y() const { return m_y; }
    void SetPoint(std::int32_t x, std::int32_t y);

protected:
    Rect Extent() const override {
        return Rect{m_x - kOuter, m_y - kOuter, 2 * kOuter + 1, 2 * kOuter + 1};
    }

private:
    std::int32_t m_x, m_y;
};

}  // namespace platform
