// The kinds' weight formulas in double, each discrete choice (n alpha, 1/alpha) taken in single
// precision as the construction takes it, so that both describe one region; then the construction's
// clean-up with a compensated (Neumaier) sum, and the weights put in ascending order.

#include "engine/region/exact_weights.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <variant>

#include "engine/region/kind_weights.h"
#include "engine/region/falling_weights.h"
#include "engine/region/side_by_side.h"
#include "engine/region/whole_powers.h"

namespace kelvani {
namespace {

// Formula Z: 1/(n alpha) on the last floor(n alpha) positions, the remainder just before them. n alpha
// is formed in alpha's precision (for a float, as the construction forms it, so that both count the
// same positions).
template <typename Real>
std::vector<double> Zonoid(Real alpha, int n) {
    std::vector<double> w(static_cast<std::size_t>(n), 0.0);
    const double a = static_cast<Real>(n) * alpha;
    const double zeros = std::trunc(static_cast<double>(n) - std::floor(a) - 1.0);
    for (int i = 0; i < n; ++i) {
        PassLimits::PollAt(static_cast<std::size_t>(i));
        const double position = i;
        if (position == zeros) {
            w[static_cast<std::size_t>(i)] = (a - std::floor(a)) / a;
        } else if (position > zeros) {
            w[static_cast<std::size_t>(i)] = 1.0 / a;
        }
    }
    return w;
}

// Formula E: C(i, m-1) / C(n, m) with m = trunc(1/alpha) taken in alpha's precision, built downward
// from the last position by the ratio of neighbouring binomial coefficients.
template <typename Real>
std::vector<double> Ech(Real alpha, int n) {
    std::vector<double> w(static_cast<std::size_t>(n), 0.0);
    const double m = std::trunc(Real(1) / alpha);
    for (int i = n - 1; i >= 0 && m - 1.0 <= i; --i) {
        const auto at = static_cast<std::size_t>(i);
        PassLimits::PollAt(at);
        w[at] = i == n - 1 ? m / n : (i + 2.0 - m) * w[at + 1] / (i + 1.0);
    }
    return w;
}

// Weights per chunk of the ECH* powers.
constexpr std::size_t kPowerChunk = 4096;

// Formula P: ((i+1)^beta - i^beta) / n^beta with beta = 1/alpha taken in alpha's precision.
template <typename Real>
std::vector<double> EchStar(Real alpha, int n) {
    std::vector<double> w(static_cast<std::size_t>(n));
    const double beta = Real(1) / alpha;
    const WholePowers power(beta, static_cast<double>(n));
    const double total = power(static_cast<double>(n));
    // Each (i+1)^beta serves twice, as the upper power of weight i and the lower of weight i + 1.
    const FixedChunks split{static_cast<std::size_t>(n), kPowerChunk};
    ForEachIndex(split.chunks(), n >= kSideBySidePoints, [&](std::size_t chunk) {
        const std::size_t end = split.end(chunk);
        double below = power(static_cast<double>(split.begin(chunk)));
        for (std::size_t i = split.begin(chunk); i < end; ++i) {
            const double above = power(static_cast<double>(i) + 1.0);
            w[i] = (above - below) / total;
            below = above;
        }
    });
    return w;
}

// The clean-up's threshold for n weights: smaller ones become 0.
double CleanUpThreshold(std::size_t n) { return 1.0 / (100.0 * static_cast<double>(n)); }

// Formula G: alpha^(n-1-i) (1 - alpha) / (1 - alpha^n), formed from the last position down only as
// far as the clean-up keeps the weights (falling_weights.h); the rest stay 0.
std::vector<double> Geometrical(double alpha, int n) {
    std::vector<double> w(static_cast<std::size_t>(n), 0.0);
    const double a = alpha;
    const double last = (1.0 - a) / (1.0 - std::pow(a, static_cast<double>(n)));
    FormFallingWeights(w, CleanUpThreshold(w.size()) / 2.0, n >= kSideBySidePoints, [&](std::size_t i) {
        return std::pow(a, static_cast<double>(n - 1) - static_cast<double>(i)) * last;
    });
    return w;
}

template <typename Real>
std::vector<double> Raw(const std::string& kind, Real alpha, int n, const std::vector<double>& caller_weights) {
    if (TakesCallerWeights(kind)) return caller_weights;
    switch (FormulaForKind(kind)) {
        case WeightFormula::kEch: return Ech(alpha, n);
        case WeightFormula::kEchStar: return EchStar(alpha, n);
        case WeightFormula::kGeometrical: return Geometrical(alpha, n);
        case WeightFormula::kManual: return std::vector<double>(static_cast<std::size_t>(n), 0.0);
        case WeightFormula::kZonoid: break;
    }
    return Zonoid(alpha, n);
}

// Neumaier's compensated sum: exact to within one rounding of the total for any count.
double CompensatedSum(const std::vector<double>& values) {
    double sum = 0.0;
    double lost = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        PassLimits::PollAt(i);
        const double v = values[i];
        const double next = sum + v;
        lost += std::fabs(sum) >= std::fabs(v) ? (sum - next) + v : (v - next) + sum;
        sum = next;
    }
    return sum + lost;
}

template <typename Real>
std::vector<double> Cleaned(const std::string& kind, Real alpha, int n, const std::vector<double>& caller_weights) {
    std::vector<double> w = Raw(kind, alpha, n, caller_weights);
    // The construction's clean-up: weights below 1/(100 n) become 0; when what is left sums to less
    // than 0.01 the last weight becomes 1, otherwise the rest are scaled to sum 1.
    const double threshold = CleanUpThreshold(w.size());
    for (double& v : w) {
        if (threshold > v) v = 0.0;
    }
    const double sum = CompensatedSum(w);
    if (0.01 > sum) {
        if (!w.empty()) w.back() = 1.0;
    } else {
        for (double& v : w) v /= sum;
    }
    if (!std::is_sorted(w.begin(), w.end())) std::sort(w.begin(), w.end());
    return w;
}

}  // namespace

std::vector<double> ExactWeights(const std::string& kind, RegionAlpha alpha, int n, const std::vector<double>& caller_weights) {
    return std::visit([&](auto given) { return Cleaned(kind, given, n, caller_weights); }, alpha);
}

}  // namespace kelvani
