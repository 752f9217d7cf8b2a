/*
 * Holds the shared state and fills its computer teams by redrawing, with a local table marking the
 * numbers used.
 */
#include "state/module1.h"

#include <array>

#include "platform/numbers.h"
#include "platform/runtime.h"

namespace state {

Module1Data Module1;

void PickOpponents(const WholeDraw& draw) {
    std::array<bool, 13> taken{};
    Module1.TeamNumber[1] = -1;
    for (std::int32_t i = 2; i <= 6; ++i) {
        std::int32_t n = 0;
        do {
            n = draw(13);
            // Comes before taken[n] is read: a draw outside 0..12 would index beyond its 13
            // entries.
            platform::Check(n >= 0 && n <= 12, "a team number is 0..12");
        } while (taken[n]);
        Module1.TeamNumber[i] = n;
        Module1.TeamName[i] = "Ko-" + platform::Str(n);
        taken[n] = true;
    }
}

}  // namespace state
