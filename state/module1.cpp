/*
 * Fills teams 2 to 6 of the shared Module1 data through the caller's draw function.
 */
#include "state/module1.h"

#include <array>

#include "platform/numbers.h"

namespace state {

Module1Data Module1;

void PickOpponents(const WholeDraw& draw) {
    std::array<bool, 13> taken{};
    Module1.TeamNumber[1] = -1;
    for (std::int32_t i = 2; i <= 6; ++i) {
        std::int32_t n = 0;
        do {
            // At most 4 of 13 numbers are taken here, so one is free.
            n = DrawTeamNumber(draw);
        } while (taken[n]);
        Module1.TeamNumber[i] = n;
        Module1.TeamName[i] = "Ko-" + platform::Str(n);
        taken[n] = true;
    }
}

}  // namespace state
