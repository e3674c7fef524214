/*
 * Fills one weight per position in extended precision, then drops the tiny ones and rescales the
 * rest. The kind "manual" matches no formula and leaves all weights 0, so the final step puts the
 * whole weight on the last position.
 */
#include "support/reference_weights.h"

#include <cmath>
#include <cstddef>

namespace kelvani::testsupport {

std::vector<double> ReferenceWeights(const std::string& kind, float alpha, int n) {
    std::vector<long double> w(static_cast<std::size_t>(n), 0.0L);
    const long double count = n;
    if (kind == "ECH") {
        // C(i, m - 1) / C(n, m) = m / n * C(i, m - 1) / C(n - 1, m - 1).
        const long double m = std::trunc(1.0f / alpha);
        for (int i = 0; i < n; ++i) {
            // Positions before m - 1 keep weight 0. For alpha 0.5 and n = 4, m is 2 and the
            // weights are 0, 1/6, 2/6 and 3/6.
            if (i < m - 1) continue;
            const long double log_ratio = std::lgamma(i + 1.0L) - std::lgamma(m) - std::lgamma(i - m + 2.0L) -
                                          (std::lgamma(count) - std::lgamma(m) - std::lgamma(count - m + 1.0L));
            w[static_cast<std::size_t>(i)] = m / count * std::exp(log_ratio);
        }
    } else if (kind == "ECH*") {
        const long double beta = 1.0f / alpha;
        // The differences telescope, so they sum to 1.
        for (int i = 0; i < n; ++i) {
            w[static_cast<std::size_t>(i)] = (std::pow(i + 1.0L, beta) - std::pow(static_cast<long double>(i), beta)) /
                                              std::pow(count, beta);
        }
    } else if (kind == "geometrical") {
        const long double a = alpha;
        for (int i = 0; i < n; ++i) {
            w[static_cast<std::size_t>(i)] = std::pow(a, static_cast<long double>(n - 1 - i)) * (1.0L - a) /
                                              (1.0L - std::pow(a, count));
        }
    } else if (kind != "manual") {
        const long double a = static_cast<float>(n) * alpha;
        const long double whole = std::floor(a);
        // For n = 5 and alpha 0.5, a is 2.5: the last two positions get 0.4 each and the one
        // before them the remaining 0.2.
        for (int i = 0; i < n; ++i) {
            const long double from_the_end = n - i;  // 1 for the last position
            if (from_the_end <= whole) {
                w[static_cast<std::size_t>(i)] = 1.0L / a;
            } else if (from_the_end == whole + 1) {
                w[static_cast<std::size_t>(i)] = (a - whole) / a;
            }
        }
    }
    long double sum = 0.0L;
    for (long double& v : w) {
        if (v < 1.0L / (100.0L * count)) v = 0.0L;
        sum += v;
    }
    std::vector<double> cleaned(w.size());
    // Too little is left to divide by. This branch needs n of at least 1, as back() does.
    if (sum < 0.01L) {
        cleaned.back() = 1.0;
        for (std::size_t i = 0; i + 1 < w.size(); ++i) cleaned[i] = static_cast<double>(w[i]);
        return cleaned;
    }
    for (std::size_t i = 0; i < w.size(); ++i) cleaned[i] = static_cast<double>(w[i] / sum);
    return cleaned;
}

}  // namespace kelvani::testsupport
