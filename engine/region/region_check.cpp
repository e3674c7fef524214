// The checks before an engine is built: the kind word, alpha against the kind's range, the sizes, then
// the kind's weights for alpha (raw weights finite and not negative, cleaned ones not decreasing and
// not all equal), and the caller's "general" weights checked and normalised; each rejection names the
// field, the value and the range.

#include "engine/region/region_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/region/kind_weights.h"
#include "engine/region/proper_weights.h"
#include "engine/common/number_text.h"
#include "engine/common/pass_limits.h"
#include "engine/common/solve_error.h"

namespace kelvani {

const char kRegionKindNames[] = "zonoid, ECH, ECH*, geometrical, manual, general";

namespace {

// The values of alpha for which a kind's formula defines its region.
struct AlphaRange {
    float low;
    bool low_included;
    float high;
    bool high_included;
    const char* text;

    // False for NaN.
    bool Holds(double alpha) const {
        return (low_included ? alpha >= low : alpha > low) && (high_included ? alpha <= high : alpha < high);
    }
};

// Nothing for "manual", whose weights do not depend on alpha.
std::optional<AlphaRange> RangeOf(WeightFormula formula) {
    switch (formula) {
        case WeightFormula::kZonoid: return AlphaRange{0.0f, false, 1.0f, false, "0 < alpha < 1"};
        case WeightFormula::kEch: return AlphaRange{0.0f, false, 0.5f, true, "0 < alpha <= 0.5"};
        case WeightFormula::kEchStar: return AlphaRange{0.0f, false, 1.0f, false, "0 < alpha < 1"};
        case WeightFormula::kGeometrical: return AlphaRange{0.0f, true, 1.0f, false, "0 <= alpha < 1"};
        case WeightFormula::kManual: break;
    }
    return std::nullopt;
}

std::string DescribeRegion(const std::string& kind, RegionAlpha alpha) {
    const bool unknown_word = !IsRegionKind(kind);
    return "region kind '" + kind + "'" + (unknown_word ? " (weighted like 'zonoid')" : "") +
           " with alpha = " + std::visit([](auto value) { return ShortestText(value); }, alpha);
}

// What to do when alpha lies inside the kind's range and the formula still gives no proper region
// for this many points.
std::string Remedy(WeightFormula formula, const AlphaRange& range) {
    switch (formula) {
        case WeightFormula::kEch: return "choose a larger alpha, so that 1/alpha fits an integer";
        case WeightFormula::kEchStar: return "choose a larger alpha, so that n^(1/alpha) stays finite";
        default: break;
    }
    return "choose an alpha further inside " + std::string(range.text);
}

// "weight 0.25 at rank 3": rank i holds the i-th smallest weight w[i].
std::string Weight(std::size_t rank, float value) {
    return "weight " + ShortestText(value) + " at rank " + std::to_string(rank);
}

// `value` as "5.1e347", two significant digits of its mantissa: for numbers beyond a double.
std::string PowerOfTenText(double log10_value) {
    const double exponent = std::floor(log10_value);
    return SignificantText(std::pow(10.0, log10_value - exponent), 2) + "e" + ShortestText(exponent);
}

// The smallest alpha, to three significant digits, for which the ECH* weights of n >= 2 points are
// formed: n^(1/alpha) within the largest double, 1/alpha taken in single precision as the formula takes it.
double SmallestEchStarAlpha(int n) {
    const double bound = std::log(static_cast<double>(n)) / std::log(std::numeric_limits<double>::max());
    const double step = std::pow(10.0, std::floor(std::log10(bound)) - 2.0);
    double alpha = std::ceil(bound / step) * step;
    while (!std::isfinite(std::pow(static_cast<double>(n), static_cast<double>(1.0f / static_cast<float>(alpha))))) {
        alpha += step;
    }
    return alpha;
}

// "rank 3 gets 0", "ranks 0 to 1208 get 0": the ranks first to last with what `one` or `many` of them do.
std::string Ranks(std::size_t first, std::size_t last, const std::string& one, const std::string& many) {
    if (first == last) return "rank " + std::to_string(first) + " " + one;
    return "ranks " + std::to_string(first) + " to " + std::to_string(last) + " " + many;
}

// Why the ECH* weights ((i+1)^beta - i^beta) / n^beta are not numbers from rank `first` on: n^beta lies
// beyond the largest double, so every lower rank's weight is 0 and from `first` on inf / inf.
std::string EchStarOverflow(const std::string& region, float alpha, int n, std::size_t first) {
    const float beta = 1.0f / alpha;  // as the formula takes it
    const std::string power = std::to_string(n) + "^" + ShortestText(beta);
    const auto last = static_cast<std::size_t>(n - 1);
    const std::string undefined = Ranks(first, last, "is not a number", "are not numbers");
    return region + " gives no weights for n = " + std::to_string(n) + ": the weight of rank i is ((i+1)^" +
           ShortestText(beta) + " - i^" + ShortestText(beta) + ") / " + power + ", and " + power + " (about " +
           PowerOfTenText(static_cast<double>(beta) * std::log10(static_cast<double>(n))) + ") lies beyond the largest double (about 1.8e308), so " +
           (first == 0 ? undefined : Ranks(0, first - 1, "gets 0", "get 0") + " and " + undefined) + "; for n = " +
           std::to_string(n) + " choose alpha >= " + SignificantText(SmallestEchStarAlpha(n), 3);
}

// trunc(1/alpha) is the order m of the "ECH" weights; it must be an int. NaN fails both tests.
bool EchOrderFitsInt(float alpha) {
    const float inverse = 1.0f / alpha;
    return inverse >= -2147483648.0f && inverse < 2147483648.0f;
}

bool AllEqual(const std::vector<float>& weights) {
    for (std::size_t i = 0; i < weights.size(); ++i) {
        PassLimits::PollAt(i);
        if (!(weights[i] == weights.front())) return false;
    }
    return true;
}

// The kind's formula at an alpha inside its range, for n points.
void CheckFormulaWeights(WeightFormula formula, const AlphaRange& range, const std::string& region, float alpha, int n) {
    const std::string remedy = Remedy(formula, range);
    if (formula == WeightFormula::kEch && !EchOrderFitsInt(alpha)) {
        throw SolveError(region + " has 1/alpha = " + ShortestText(1.0f / alpha) + ", which does not fit an integer; " + remedy);
    }
    // Most regions pass for reasons that need no weight held (proper_weights.h); the others are decided,
    // and their faults worded, on every weight formed and cleaned.
    if (PlainlyProperWeights(formula, alpha, n)) return;
    // The weights the clean-up sets to 0 are finite and never negative wherever the formula leaves
    // them unformed (falling_weights.h), so the checks below give the same answer on them.
    std::vector<float> weights = FormulaWeights(formula, alpha, n, false);
    // The scans below poll the solve's limits (a few milliseconds a scan at ten million points).
    for (std::size_t i = 0; i < weights.size(); ++i) {
        PassLimits::PollAt(i);
        if (!std::isfinite(weights[i])) {
            if (formula == WeightFormula::kEchStar) throw SolveError(EchStarOverflow(region, alpha, n, i));
            throw SolveError(region + " gives " + Weight(i, weights[i]) + ", not a finite number; " + remedy);
        }
        if (weights[i] < 0.0f) throw SolveError(region + " gives the negative " + Weight(i, weights[i]) + "; " + remedy);
    }
    // The engine walks the cleaned weights, so theirs is the order that counts; they are cleaned in
    // place, as the raw ones are needed no further.
    CleanWeights(weights);
    for (std::size_t i = 1; i < weights.size(); ++i) {
        PassLimits::PollAt(i);
        if (weights[i] < weights[i - 1]) {
            throw SolveError(region + " gives weights that decrease with the rank (" + Weight(i, weights[i]) + " after " +
                        Weight(i - 1, weights[i - 1]) + "); " + remedy);
        }
    }
    // One data point is one point whatever the weights: the solve decides it directly.
    if (n >= 2 && AllEqual(weights)) throw SolveError(region + " is a single point; " + remedy);
}

}  // namespace

bool IsRegionKind(const std::string& kind) {
    static const std::array<const char*, 6> kKinds = {"zonoid", "ECH", "ECH*", "geometrical", "manual", "general"};
    return std::find(kKinds.begin(), kKinds.end(), kind) != kKinds.end();
}

void CheckEngineSizes(const std::string& kind, int d, int n, std::size_t caller_weight_count) {
    if (d < 1) {
        throw SolveError("dimension d = " + std::to_string(d) + " is not positive; a problem needs at least one coordinate");
    }
    if (n < 1) {
        throw SolveError("point count n = " + std::to_string(n) +
                    " is not positive; a problem needs at least one data point");
    }
    if (TakesCallerWeights(kind) && caller_weight_count != static_cast<std::size_t>(n)) {
        throw SolveError("region kind 'general' needs n = " + std::to_string(n) + " caller weights but was given " +
                    std::to_string(caller_weight_count) + "; a problem file cannot give weights");
    }
}

void CheckRegion(const std::string& kind, RegionAlpha alpha, int d, int n, std::size_t caller_weight_count,
                 KindWords words) {
    if (words == KindWords::kStrict && !IsRegionKind(kind)) {
        throw SolveError("region kind '" + kind + "' is not a kind; the kinds are " + kRegionKindNames +
                    " (matched exactly, case counts)");
    }
    CheckEngineSizes(kind, d, n, caller_weight_count);
    if (TakesCallerWeights(kind)) return;

    const WeightFormula formula = FormulaForKind(kind);
    const std::optional<AlphaRange> range = RangeOf(formula);
    if (!range) return;
    const std::string region = DescribeRegion(kind, alpha);
    const double value = std::visit([](auto given) { return static_cast<double>(given); }, alpha);
    if (!range->Holds(value)) throw SolveError(region + " lies outside the kind's range " + range->text);
    CheckFormulaWeights(formula, *range, region, static_cast<float>(value), n);
}

template <typename Weight>
std::vector<Weight> NormalisedCallerWeights(const std::vector<Weight>& weights) {
    // The entry's name is written only for a message: one per weight would cost more than the solve.
    auto entry = [&](std::size_t j) { return "weights[" + std::to_string(j) + "] = " + ShortestText(weights[j]); };
    for (std::size_t j = 0; j < weights.size(); ++j) {
        if (!std::isfinite(weights[j])) throw SolveError(entry(j) + " is not a finite number");
        if (weights[j] < 0) throw SolveError(entry(j) + " is negative; weights must be 0 or more");
    }
    // Summed in rising order, so that the order the caller gives them in changes nothing either, in
    // double precision, where a factor of a power of two gives the same bits (floats can neither
    // overflow nor underflow their sum there; doubles near the largest one are scaled below).
    std::vector<Weight> rising = weights;
    std::sort(rising.begin(), rising.end());
    auto sum_of = [&rising] {
        double sum = 0.0;
        for (const Weight w : rising) sum += w;
        return sum;
    };
    double sum = sum_of();
    if (!(sum > 0.0)) {
        throw SolveError("the " + std::to_string(weights.size()) +
                    " weights of region kind 'general' are all zero; at least one must be positive");
    }
    if (!std::isfinite(sum)) {
        // Doubles near the largest one overflow their sum: they are scaled down by a power of two
        // first, which changes no digit.
        for (Weight& w : rising) w = std::ldexp(w, -64);
        sum = sum_of();
    }
    for (Weight& w : rising) w = static_cast<Weight>(w / sum);
    return rising;
}

template std::vector<float> NormalisedCallerWeights(const std::vector<float>& weights);
template std::vector<double> NormalisedCallerWeights(const std::vector<double>& weights);

}  // namespace kelvani
