#pragma once

// The storm's one source of chance: every choice of a run comes from its seed.

#include "support/random.h"

namespace storm {

using Rng = support::Random;

}  // namespace storm
