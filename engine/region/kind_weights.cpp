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

// Positions per chunk of the formulas that run side by side; each position's weight is its own, so the
// split changes no bit.
constexpr std::size_t kFormulaChunk = 4096;

// The weights of a formula by position (zonoid, ECH*, geometrical), chunk by chunk, side by side on
// large clouds.
std::vector<float> ByPosition(const PositionWeights& formula) {
    std::vector<float> w(Count(formula.size()), 0.0f);
    const FixedChunks split{w.size(), kFormulaChunk};
    ForEachIndex(split.chunks(), formula.size() >= kSideBySidePoints, [&](std::size_t chunk) {
        formula.Form(split.begin(chunk), split.end(chunk), w.data() + split.begin(chunk));
    });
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

// Formula G, without `form_negligible` formed from the last position down only as far as the clean-up
// keeps the weights (falling_weights.h), when alpha lies in [0, 1) where they fall.
std::vector<float> GeometricalWeights(float alpha, int n, bool form_negligible) {
    const PositionWeights formula(WeightFormula::kGeometrical, alpha, n);
    if (!form_negligible && alpha >= 0.0f && alpha < 1.0f) {
        std::vector<float> w(Count(n), 0.0f);
        FormFallingWeights(w, CleanUpThreshold(w.size()) / 2.0f, n >= kSideBySidePoints, [&](std::size_t i) {
            float weight = 0.0f;
            formula.Form(i, i + 1, &weight);
            return weight;
        });
        return w;
    }
    return ByPosition(formula);
}

}  // namespace

PositionWeights::PositionWeights(WeightFormula formula, float alpha, int n)
    : formula_(formula),
      alpha_(alpha),
      n_(n),
      power_(formula == WeightFormula::kEchStar ? static_cast<double>(1.0f / alpha) : 1.0, static_cast<double>(n)) {
    if (formula == WeightFormula::kZonoid) {
        // The count of leading zeros is kept as a double so that no alpha overflows an integer; for
        // every count an int holds, the comparisons are the integer ones.
        scaled_ = static_cast<float>(n) * alpha;
        scaled_wide_ = scaled_;
        zeros_ = std::trunc(static_cast<double>(n) - std::floor(scaled_wide_) - 1.0);
        share_ = 1.0f / scaled_;
    } else if (formula == WeightFormula::kEchStar) {
        total_ = power_(static_cast<double>(n));
    } else {
        const double power = std::pow(static_cast<double>(alpha), static_cast<double>(n));
        last_ = static_cast<float>(static_cast<double>(1.0f - alpha) / (1.0 - power));
    }
}

void PositionWeights::Form(std::size_t begin, std::size_t end, float* out) const {
    switch (formula_) {
        case WeightFormula::kZonoid:
            // Formula Z: the last floor(n alpha) positions get 1/(n alpha) each, the one before them the
            // remainder.
            for (std::size_t i = begin; i < end; ++i) {
                const auto position = static_cast<double>(i);
                if (position < zeros_) {
                    out[i - begin] = 0.0f;
                } else if (position == zeros_) {
                    out[i - begin] = static_cast<float>((scaled_wide_ - std::floor(scaled_wide_)) / scaled_wide_);
                } else {
                    out[i - begin] = share_;
                }
            }
            return;
        case WeightFormula::kEchStar: {
            // Formula P: w[i] = ((i+1)^beta - i^beta) / n^beta with beta = 1/alpha, in double precision.
            // The powers are pure functions of i, so n^beta is taken once and each (i+1)^beta serves as
            // the next weight's i^beta: the same bits as three powers per weight, at a third of the cost.
            double lower = power_(static_cast<double>(begin));
            for (std::size_t i = begin; i < end; ++i) {
                const double upper = power_(static_cast<double>(i + 1));
                out[i - begin] = static_cast<float>((upper - lower) / total_);
                lower = upper;
            }
            return;
        }
        default:
            // Formula G: w[i] = alpha^(n-1-i) q with q = (1 - alpha) / (1 - alpha^n), rising
            // geometrically towards the last position.
            for (std::size_t i = begin; i < end; ++i) {
                out[i - begin] = static_cast<float>(
                    std::pow(static_cast<double>(alpha_), n_ - 1 - static_cast<int>(i)) * static_cast<double>(last_));
            }
            return;
    }
}

// The product n * 100 is formed in 64 bits so that no point count overflows it.
float CleanUpThreshold(std::size_t n) { return 1.0f / static_cast<float>(static_cast<std::int64_t>(n) * 100); }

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
            return ByPosition(PositionWeights(formula, alpha, n));
        case WeightFormula::kGeometrical:
            return GeometricalWeights(alpha, n, form_negligible);
        case WeightFormula::kManual:
            return std::vector<float>(Count(n), 0.0f);
        case WeightFormula::kZonoid:
            break;
    }
    return ByPosition(PositionWeights(WeightFormula::kZonoid, alpha, n));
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
