#pragma once

// The one source of chance of the tests and the tools: SplitMix64, small, fast and the
// same on every machine, so that a seed names a run anywhere. (The game's own generator
// is platform's; a test never shares it, so that scripting the game's draws leaves the
// test's own choices alone.)

#include <cstdint>

namespace support {

class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    // A generator of its own for each (stream, index) of a seed: the choices of step n
    // then depend on the seed and n alone, not on what the steps before drew.
    static Random Stream(std::uint64_t seed, std::uint64_t stream, std::uint64_t index) {
        Random r(seed * 0xD6E8FEB86659FD93ull ^ stream * 0xA0761D6478BD642Full ^ index);
        r.Next();
        r.Next();
        return r;
    }

    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= r < 1, with 53 random bits.
    double Real() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // A whole number from lo to hi, both included.
    std::int32_t Int(std::int32_t lo, std::int32_t hi) {
        const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo + 1);
        return static_cast<std::int32_t>(lo + static_cast<std::int64_t>(Next() % span));
    }
    // 0 to n - 1; 0 when n is not positive.
    std::int32_t Under(std::int32_t n) {
        return n <= 0 ? 0 : static_cast<std::int32_t>(Next() % static_cast<std::uint64_t>(n));
    }
    bool Chance(double p) { return Real() < p; }

private:
    std::uint64_t m_state;
};

}  // namespace support
