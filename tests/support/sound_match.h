#pragma once

#include <cstdint>
#include <vector>

namespace sound_match {

// How strongly `pattern` shows in `signal` at each start: for every lag from 0 to
// signal.size() - 1, the sum of signal[lag + i] * pattern[i] over the pattern, divided
// by the pattern's own energy. A copy of the pattern at its own level scores 1 where it
// starts, a sound that shares nothing with it scores near 0 wherever it is.
std::vector<double> MatchScores(const std::vector<double>& signal,
                                const std::vector<double>& pattern);

std::vector<double> ToDouble(const std::vector<std::int16_t>& samples);

// Where a pattern was found: its index among the patterns, and the sample it starts at.
struct Found {
    std::size_t pattern = 0;
    std::int64_t start = 0;
    double score = 0.0;
};

// Every place where one of the patterns shows at about its own level (a score between
// `low` and 1 / low, and the best within 0.1 s of it), in the order of their starts.
std::vector<Found> FindAll(const std::vector<double>& signal,
                           const std::vector<std::vector<double>>& patterns,
                           std::int32_t sampleRate, double low);

}  // namespace sound_match
