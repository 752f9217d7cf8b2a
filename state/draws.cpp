/*
 * Scales the platform generator's values to whole numbers and range-checks team numbers from any
 * draw function.
 */
#include "state/draws.h"

#include "platform/numbers.h"
#include "platform/runtime.h"

namespace state {

namespace {

constexpr std::int32_t kTeamNumbers = 13;

}  // namespace

std::int32_t Draw(std::int32_t n) {
    return platform::ScaleDraw(platform::Random::Next(), n);
}

void ReseedFromClock() {
    platform::Random::Reseed(platform::Clock::Seconds());
}

std::int32_t DrawTeamNumber(const WholeDraw& draw) {
    const std::int32_t n = draw(kTeamNumbers);
    // PickOpponents uses the number as an index into 13 entries.
    platform::Check(n >= 0 && n < kTeamNumbers, "a team number is 0..12");
    return n;
}

}  // namespace state
