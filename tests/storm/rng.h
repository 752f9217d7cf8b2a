#pragma once

// The storm's one source of chance: every choice of a run comes from its seed.

#include <cstdint>
#include <random>

namespace storm {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_engine(seed) {}
    // A whole number from lo to hi, both included.
    std::int32_t Int(std::int32_t lo, std::int32_t hi) {
        const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo + 1);
        return static_cast<std::int32_t>(lo + static_cast<std::int64_t>(m_engine() % span));
    }
    double Real() { return static_cast<double>(m_engine() >> 11) * (1.0 / 9007199254740992.0); }
    bool Chance(double p) { return Real() < p; }

private:
    std::mt19937_64 m_engine;
};

}  // namespace storm
