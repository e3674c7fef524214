// The kinds' weight formulas in single precision and their clean-up. The float arithmetic is kept step for step, since the
// walk's bytes follow from it; counts that could overflow an int are held in double.

#include "engine/region/kind_weights.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/region/falling_weights.h"
#include "engine/region/side_by_side.h"
#include "engine/region/whole_powers.h"

namespace kelvani {

namespace {

std::size_t Count(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// The clean-up's threshold for n weights: smaller ones become 0. The product n * 100 is formed in 64
// bits so that no point count overflows it.
float CleanUpThreshold(std::size_t n) { return 1.0f / static_cast<float>(static_cast<std::int64_t>(n) * 100); }

// Positions per chunk of the formulas that run side by side; each position's weight is its own, so the
// split changes no bit.
constexpr std::size_t kFormulaChunk = 4096;

// Formula Z: the last floor(n alpha) positions get 1/(n alpha) each, the one before them the
// remainder. The count of leading zeros is kept as a double so that no alpha overflows an integer;
// for every count an int holds, the comparisons are the integer ones.
std::vector<float> ZonoidWeights(float alpha, int n) {
    std::vector<float> w(Count(n), 0.0f);
    const float scaled = static_cast<float>(n) * alpha;
    const double a = scaled;
    const double zeros = std::trunc(static_cast<double>(n) - std::floor(a) - 1.0);
    const float share = 1.0f / scaled;
    for (int i = 0; i < n; ++i) {
        PassLimits::PollAt(static_cast<std::size_t>(i));
        const double position = i;
        if (position < zeros) {
            w[i] = 0.0f;
        } else if (position == zeros) {
            w[i] = static_cast<float>((a - std::floor(a)) / a);
        } else {
            w[i] = share;
        }
    }
    return w;
}

// Formula E: w[i] = C(i, m-1) / C(n, m) with m = trunc(1/alpha), built downward from the last
// position. m is held as a double: exact for every value an int holds (where the arithmetic is the
// integer one), NaN when 1/alpha is NaN.
std::vector<float> EchWeights(float alpha, int n) {
    std::vector<float> w(Count(n), 0.0f);
    if (n <= 0) return w;
    const double m = std::trunc(1.0f / alpha);
    for (int i = n - 1; i >= 0; --i) {
        PassLimits::PollAt(static_cast<std::size_t>(i));
        if (m - 1.0 > i) {
            w[i] = 0.0f;
        } else if (i == n - 1) {
            w[i] = static_cast<float>(m) / static_cast<float>(n);
        } else {
            w[i] = (static_cast<float>(i + 2.0 - m) * w[i + 1]) / static_cast<float>(i + 1);
        }
    }
    return w;
}

// Formula P: w[i] = ((i+1)^beta - i^beta) / n^beta with beta = 1/alpha, in double precision.
// The powers are pure functions of i, so n^beta is taken once and each (i+1)^beta serves as the next
// weight's i^beta: the same bits as three powers per weight, at a third of the cost, chunk by chunk side
// by side on large clouds.
std::vector<float> EchStarWeights(float alpha, int n) {
    std::vector<float> w(Count(n), 0.0f);
    const double beta = 1.0f / alpha;
    const WholePowers power(beta, static_cast<double>(n));
    const double total = power(static_cast<double>(n));
    const FixedChunks split{Count(n), kFormulaChunk};
    ForEachIndex(split.chunks(), n >= kSideBySidePoints, [&](std::size_t chunk) {
        const int begin = static_cast<int>(split.begin(chunk));
        const int end = static_cast<int>(split.end(chunk));
        double lower = power(static_cast<double>(begin));
        for (int i = begin; i < end; ++i) {
            const double upper = power(static_cast<double>(i + 1));
            w[i] = static_cast<float>((upper - lower) / total);
            lower = upper;
        }
    });
    return w;
}

// Formula G: w[i] = alpha^(n-1-i) q with q = (1 - alpha) / (1 - alpha^n), rising geometrically towards
// the last position. Without `form_negligible`, formed from the last position down only as far as the
// clean-up keeps them (falling_weights.h), when alpha lies in [0, 1) where they fall.
std::vector<float> GeometricalWeights(float alpha, int n, bool form_negligible) {
    std::vector<float> w(Count(n), 0.0f);
    const double power = std::pow(static_cast<double>(alpha), static_cast<double>(n));
    const float last = static_cast<float>(static_cast<double>(1.0f - alpha) / (1.0 - power));
    const auto weight = [&](std::size_t i) {
        return static_cast<float>(std::pow(static_cast<double>(alpha), n - 1 - static_cast<int>(i)) * static_cast<double>(last));
    };
    if (!form_negligible && alpha >= 0.0f && alpha < 1.0f) {
        FormFallingWeights(w, CleanUpThreshold(w.size()) / 2.0f, n >= kSideBySidePoints, weight);
        return w;
    }
    const FixedChunks split{Count(n), kFormulaChunk};
    ForEachIndex(split.chunks(), n >= kSideBySidePoints, [&](std::size_t chunk) {
        for (std::size_t i = split.begin(chunk); i < split.end(chunk); ++i) w[i] = weight(i);
    });
    return w;
}

}  // namespace

WeightFormula FormulaForKind(const std::string& kind) {
    if (kind == "zonoid") return WeightFormula::kZonoid;
    if (kind == "ECH") return WeightFormula::kEch;
    if (kind == "ECH*") return WeightFormula::kEchStar;
    if (kind == "geometrical") return WeightFormula::kGeometrical;
    if (kind == "manual") return WeightFormula::kManual;
    return WeightFormula::kZonoid;
}

bool TakesCallerWeights(const std::string& kind) { return kind == "general"; }

std::vector<float> FormulaWeights(WeightFormula formula, float alpha, int n, bool form_negligible) {
    switch (formula) {
        case WeightFormula::kEch:
            return EchWeights(alpha, n);
        case WeightFormula::kEchStar:
            return EchStarWeights(alpha, n);
        case WeightFormula::kGeometrical:
            return GeometricalWeights(alpha, n, form_negligible);
        case WeightFormula::kManual:
            return std::vector<float>(Count(n), 0.0f);
        case WeightFormula::kZonoid:
            break;
    }
    return ZonoidWeights(alpha, n);
}

void CleanWeights(std::vector<float>& weights) {
    if (weights.empty()) return;
    const float threshold = CleanUpThreshold(weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i) {
        PassLimits::PollAt(i);
        if (threshold > weights[i]) weights[i] = 0.0f;
    }
    float sum = 0.0f;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        PassLimits::PollAt(i);
        sum = sum + weights[i];
    }
    if (0.01f > sum) {
        weights.back() = 1.0f;
        return;
    }
    for (float& w : weights) w = w / sum;
}

}  // namespace kelvani
