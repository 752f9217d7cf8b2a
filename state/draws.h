#pragma once

#include <cstdint>
#include <functional>

namespace state {

// One random whole number: floor(r * n) for a fresh r with 0 <= r < 1. For n > 0 that is
// 0..n-1; for n = 0 it is 0; for n < 0 it is n..0, as floor goes toward minus infinity.
using WholeDraw = std::function<std::int32_t(std::int32_t n)>;

// The game's generator scaled to a whole number, as WholeDraw says. The window that
// draws owns the generator and reseeds it before its draws.
std::int32_t Draw(std::int32_t n);

// Mixes the clock's reading into the generator, as a window does before its draws.
void ReseedFromClock();

// One draw: a computer team's number (its handicap), 0..12.
std::int32_t DrawTeamNumber(const WholeDraw& draw);

}  // namespace state
