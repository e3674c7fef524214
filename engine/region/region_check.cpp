// The checks before an engine is built: the sizes, then the kind's weights for alpha (raw weights finite
// and not negative, cleaned ones not decreasing and not all equal), each rejection of alpha naming the
// region and the kind's usable range.

#include "engine/region/region_check.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/region/construction.h"
#include "engine/common/number_text.h"
#include "kelvani/legacy/error.h"

namespace kelvani {

namespace {

std::string DescribeRegion(const std::string& kind, float alpha) {
    const bool unknown_word = kind != "zonoid" && FormulaForKind(kind) == WeightFormula::kZonoid;
    return "region kind '" + kind + "'" + (unknown_word ? " (weighted like 'zonoid')" : "") +
           " with alpha = " + ShortestText(alpha);
}

// The parameters for which the kind's formula gives a proper region.
std::string UsableRange(WeightFormula formula) {
    switch (formula) {
        case WeightFormula::kEch:
            return "choose 0 < alpha <= 0.5";
        case WeightFormula::kEchStar:
            return "choose 0 < alpha < 1, large enough that n^(1/alpha) stays finite";
        case WeightFormula::kGeometrical:
            return "choose 0 <= alpha < 1";
        case WeightFormula::kZonoid:
        case WeightFormula::kManual:
            break;
    }
    return "choose 0 < alpha < 1";
}

std::string Weight(std::size_t position, float value) {
    return "weight " + std::to_string(position) + " = " + ShortestText(value);
}

// trunc(1/alpha) is the order m of the "ECH" weights; it must be an int. NaN fails both tests.
bool EchOrderFitsInt(float alpha) {
    const float inverse = 1.0f / alpha;
    return inverse >= -2147483648.0f && inverse < 2147483648.0f;
}

bool AllEqual(const std::vector<float>& weights) {
    for (const float w : weights) {
        if (!(w == weights.front())) return false;
    }
    return true;
}

}  // namespace

void CheckEngineSizes(const std::string& kind, int d, int n, std::size_t caller_weight_count) {
    if (d < 1) {
        throw Error("dimension d = " + std::to_string(d) + " is not positive; a problem needs at least one coordinate");
    }
    if (n < 1) {
        throw Error("point count n = " + std::to_string(n) +
                    " is not positive; a problem needs at least one data point");
    }
    if (TakesCallerWeights(kind) && caller_weight_count != static_cast<std::size_t>(n)) {
        throw Error("region kind 'general' needs n = " + std::to_string(n) + " caller weights but was given " +
                    std::to_string(caller_weight_count) + "; a problem file cannot give weights");
    }
}

void CheckRegion(const std::string& kind, float alpha, int d, int n, std::size_t caller_weight_count) {
    CheckEngineSizes(kind, d, n, caller_weight_count);
    if (TakesCallerWeights(kind)) return;

    const WeightFormula formula = FormulaForKind(kind);
    const std::string region = DescribeRegion(kind, alpha);
    const std::string remedy = UsableRange(formula);
    const bool single_point_possible = n >= 2;

    if (formula == WeightFormula::kEch && !EchOrderFitsInt(alpha)) {
        throw Error(region + " has 1/alpha = " + ShortestText(1.0f / alpha) + ", which does not fit an integer; " +
                    remedy);
    }
    // From alpha = 1 on, formula Z gives every position 1/(n alpha).
    if (formula == WeightFormula::kZonoid && single_point_possible && alpha >= 1.0f) {
        throw Error(region + " is a single point; " + remedy);
    }

    const std::vector<float> raw = FormulaWeights(formula, alpha, n);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (!std::isfinite(raw[i])) {
            throw Error(region + " gives " + Weight(i, raw[i]) + ", not a finite number; " + remedy);
        }
        if (raw[i] < 0.0f) {
            throw Error(region + " gives the negative " + Weight(i, raw[i]) + "; " + remedy);
        }
    }

    // The engine walks the cleaned vector, so that is the one whose order counts.
    std::vector<float> cleaned = raw;
    CleanWeights(cleaned);
    for (std::size_t i = 1; i < cleaned.size(); ++i) {
        if (cleaned[i] < cleaned[i - 1]) {
            throw Error(region + " gives weights that decrease with the position (" + Weight(i, cleaned[i]) +
                        " after " + Weight(i - 1, cleaned[i - 1]) + "); " + remedy);
        }
    }
    if (single_point_possible && AllEqual(cleaned)) throw Error(region + " is a single point; " + remedy);
}

}  // namespace kelvani
