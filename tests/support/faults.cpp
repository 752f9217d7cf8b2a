/*
 * Turns a driver's fault into a non-fatal GoogleTest failure.
 */
#include "support/faults.h"

#include <gtest/gtest.h>

namespace support {

void AddTestFailure(const std::string& message) {
    ADD_FAILURE() << message;
}

}  // namespace support
