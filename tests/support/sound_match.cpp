/*
 * Finds where known sounds begin in a recording by cross-correlation. FindAll takes the patterns
 * one at a time, has MatchScores rate every possible start, keeps the local peaks and finally puts
 * all hits in time order. MatchScores gets the scores for all lags at once by multiplying spectra,
 * using Fft forwards on both inputs and backwards on the product.
 */
#include "support/sound_match.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace sound_match {

namespace {

using Complex = std::complex<double>;

// In place, iterative radix 2; `values.size()` is a power of two.
void Fft(std::vector<Complex>& values, bool inverse) {
    const std::size_t n = values.size();
    // Reorders the values by bit-reversed index, which the in-place passes below need. j counts
    // along with i but carries from the top bit down: for n = 8, i = 1 pairs with j = 4 and i = 3
    // with j = 6. The test i < j swaps each pair once instead of swapping it back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(values[i], values[j]);
    }
    // Each pass joins neighbouring transforms of half the length into one of the full length, with
    // w running through the roots of unity.
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle =
            2.0 * std::numbers::pi / static_cast<double>(length) * (inverse ? 1 : -1);
        const Complex step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += length) {
            Complex w(1.0);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const Complex u = values[i + k];
                const Complex v = values[i + k + length / 2] * w;
                values[i + k] = u + v;
                values[i + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
    // A forward and a backward pass together multiply by n, so this division restores the scale.
    if (inverse) {
        for (Complex& value : values) value /= static_cast<double>(n);
    }
}

}  // namespace

std::vector<double> MatchScores(const std::vector<double>& signal,
                                const std::vector<double>& pattern) {
    // The scores are divided by this, so the pattern needs at least one sample that is not zero.
    double energy = 0.0;
    for (double p : pattern) energy += p * p;
    // The product of spectra correlates in a circle. Padding to at least both sizes together keeps
    // the end of the signal from wrapping round to its start: 1000 and 200 samples give n = 2048.
    std::size_t n = 1;
    while (n < signal.size() + pattern.size()) n <<= 1;
    std::vector<Complex> s(n), p(n);
    std::copy(signal.begin(), signal.end(), s.begin());
    std::copy(pattern.begin(), pattern.end(), p.begin());
    Fft(s, false);
    Fft(p, false);
    // The conjugate makes this a correlation; a plain product would give a convolution, which
    // matches the pattern reversed in time.
    for (std::size_t i = 0; i < n; ++i) s[i] *= std::conj(p[i]);
    Fft(s, true);
    std::vector<double> scores(signal.size());
    for (std::size_t lag = 0; lag < signal.size(); ++lag) scores[lag] = s[lag].real() / energy;
    return scores;
}

std::vector<double> ToDouble(const std::vector<std::int16_t>& samples) {
    return {samples.begin(), samples.end()};
}

std::vector<Found> FindAll(const std::vector<double>& signal,
                           const std::vector<std::vector<double>>& patterns,
                           std::int32_t sampleRate, double low) {
    std::vector<Found> found;
    // A tenth of a second in samples, for example 4410 at 44100 Hz.
    const auto reach = static_cast<std::ptrdiff_t>(sampleRate / 10);
    for (std::size_t which = 0; which < patterns.size(); ++which) {
        const std::vector<double> scores = MatchScores(signal, patterns[which]);
        const auto size = static_cast<std::ptrdiff_t>(scores.size());
        for (std::ptrdiff_t lag = 0; lag < size; ++lag) {
            const double score = scores[static_cast<std::size_t>(lag)];
            // With low = 0.5 scores from 0.5 to 2 pass, so a much louder sound is turned away as
            // well as a weak one. low must be above 0, and at most 1 for a score to pass.
            if (score < low || score > 1.0 / low) continue;
            const auto from = scores.begin() + std::max<std::ptrdiff_t>(0, lag - reach);
            const auto to = scores.begin() + std::min(size, lag + reach + 1);
            // An equal score nearby does not reject this one, so the first of two equal peaks is
            // kept, and the jump below passes over the second.
            if (*std::max_element(from, to) > score) continue;
            found.push_back({which, lag, score});
            lag += reach;
        }
    }
    // Hits arrive grouped by pattern. Different patterns may start at the same sample, and their
    // order is then unspecified.
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.start < b.start; });
    return found;
}

}  // namespace sound_match
