#pragma once

// The whole pixels of a line between two whole points, end points included, in the order
// a pen walks them (Bresenham). The match window's shot line and the press-to-paint
// anchor that stands in for it both draw these pixels, so this header needs nothing but
// the language.

namespace platform {

template <typename Plot>
void ForEachLinePixel(int x, int y, int x2, int y2, Plot&& plot) {
    const int dx = x < x2 ? x2 - x : x - x2;
    const int dy = -(y < y2 ? y2 - y : y - y2);
    const int sx = x < x2 ? 1 : -1, sy = y < y2 ? 1 : -1;
    int err = dx + dy;
    while (true) {
        plot(x, y);
        if (x == x2 && y == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace platform
