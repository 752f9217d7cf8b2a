#pragma once

// Where a driver sends what goes wrong on its way through the game: a test fails, a
// benchmark stops, the storm reports its seed.

#include <functional>
#include <string>

namespace support {

using FaultHandler = std::function<void(const std::string&)>;

// A non-fatal failure of the running test.
void AddTestFailure(const std::string& message);

}  // namespace support
