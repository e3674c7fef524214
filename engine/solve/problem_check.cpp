// The one check of a problem before its solve, the same for every entry: sizes, numbers that are not
// finite, a zero c, then the region with its weights, and for the walk the single-precision range.
// Each refusal names the field as the in-memory entry's arrays name it (c[i], b, points[j, i],
// weights[j]).

#include "engine/solve/problem_check.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/common/number_text.h"
#include "engine/region/kind_weights.h"
#include "engine/region/region_check.h"
#include "engine/region/side_by_side.h"

namespace kelvani {
namespace {

[[noreturn]] void Refuse(const std::string& message, ProblemPart part = ProblemPart::kWhole) {
    throw ProblemRefused(part, message);
}

void RequireFinite(double value, const std::string& name) {
    if (!std::isfinite(value)) Refuse(name + " = " + ShortestText(value) + " is not a finite number");
}

std::string Entry(const char* array, std::size_t i) { return std::string(array) + "[" + std::to_string(i) + "]"; }

std::string PointEntry(std::size_t at, std::size_t d) {
    return "points[" + std::to_string(at / d) + ", " + std::to_string(at % d) + "]";
}

// Whether `value` rounds to single precision as a problem file's number can be read: zero, or a normal
// float.
bool FitsSinglePrecision(double value) { return value == 0.0 || std::isnormal(static_cast<float>(value)); }

// `value` rounded to single precision; refused, naming the entry `name()`, when it does not fit.
template <typename Name>
float Rounded(double value, const Name& name) {
    if (!FitsSinglePrecision(value)) {
        Refuse(name() + " = " + ShortestText(value) +
               " lies beyond the range of single precision, in which the walk works; the exact method takes it");
    }
    return static_cast<float>(value);
}

// Numbers scanned per chunk of the search for one that is not finite.
constexpr std::size_t kScanChunk = std::size_t{1} << 16;

// The index of the first of `count` values that is not finite, `count` when all are: the chunks
// scanned side by side on large clouds (each polling the solve's limits), the first chunk that holds
// one deciding. The entry's name is written only for the message: building it for every value would
// cost more than the solve.
std::size_t FirstNotFinite(const double* values, std::size_t count) {
    const FixedChunks split{count, kScanChunk};
    std::vector<std::size_t> first(split.chunks() + 1, count);
    ForEachIndex(split.chunks(), count >= static_cast<std::size_t>(kSideBySidePoints), [&](std::size_t chunk) {
        const double* const begin = values + split.begin(chunk);
        const double* const end = values + split.end(chunk);
        const double* const found = std::find_if(begin, end, [](double value) { return !std::isfinite(value); });
        if (found != end) first[chunk] = static_cast<std::size_t>(found - values);
    });
    return *std::min_element(first.begin(), first.end());
}

void CheckNumbers(const Problem& problem) {
    const auto d = static_cast<std::size_t>(problem.dimension);
    const auto n = static_cast<std::size_t>(problem.point_count);
    if (problem.objective.size() != d) {
        Refuse("the problem holds " + std::to_string(problem.objective.size()) + " objective coefficients, but d is " +
               std::to_string(problem.dimension));
    }
    for (std::size_t i = 0; i < d; ++i) RequireFinite(problem.objective[i], Entry("c", i));
    if (std::all_of(problem.objective.begin(), problem.objective.end(), [](double c) { return c == 0.0; })) {
        Refuse("the objective vector c is zero, so there is nothing to minimise", ProblemPart::kObjective);
    }
    RequireFinite(problem.rhs, "b");
    if (problem.points == nullptr) Refuse("no data points given: points is NULL");
    const std::size_t at = FirstNotFinite(problem.points, n * d);
    if (at < n * d) RequireFinite(problem.points[at], PointEntry(at, d));
}

// The problem in single precision for the walk: the problem file's numbers as they are, anyone else's
// rounded (alpha too, as a problem file's alpha is read).
void RoundForWalk(CheckedProblem& checked, SolveLimits& limits) {
    const Problem& problem = checked.given;
    WalkProblem& walk = checked.walk;
    const auto d = static_cast<std::size_t>(problem.dimension);
    const auto n = static_cast<std::size_t>(problem.point_count);
    walk.dimension = problem.dimension;
    walk.point_count = problem.point_count;
    walk.region_kind = problem.region_kind;
    walk.alpha = std::visit([](auto alpha) { return static_cast<float>(alpha); }, problem.alpha);
    for (std::size_t i = 0; i < d; ++i) walk.objective.push_back(Rounded(problem.objective[i], [i] { return Entry("c", i); }));
    walk.rhs = Rounded(problem.rhs, [] { return std::string("b"); });
    // Normalised, the weights lie in [0, 1]; those too small for single precision are cleaned to 0 anyway.
    walk.weights.assign(checked.weights.begin(), checked.weights.end());
    walk.points = problem.points;
    if (problem.single_precision) return;
    limits.Claim(BytesOf(n, d * sizeof(double)), "the solve's rounded copy of the data points");
    checked.rounded_points.assign(problem.points, problem.points + n * d);
    for (std::size_t at = 0; at < checked.rounded_points.size(); ++at) {
        checked.rounded_points[at] = Rounded(checked.rounded_points[at], [at, d] { return PointEntry(at, d); });
    }
    walk.points = checked.rounded_points.data();
}

}  // namespace

CheckedProblem CheckProblem(const Problem& problem, bool for_walk, SolveLimits& limits) {
    const bool general = TakesCallerWeights(problem.region_kind);
    try {
        CheckEngineSizes(problem.region_kind, problem.dimension, problem.point_count,
                         general ? problem.weights.size() : 0);
    } catch (const SolveError& failure) {
        Refuse(failure.what());
    }
    CheckNumbers(problem);

    CheckedProblem checked(problem);
    try {
        if (general) limits.Claim(BytesOf(problem.weights.size(), sizeof(double)), "the solve's copy of the weights");
        checked.weights = CheckedRegionWeights(problem.region_kind, problem.alpha, problem.dimension, problem.point_count,
                                               problem.weights, problem.kind_words);
    } catch (const SolveStopped&) {
        throw;
    } catch (const SolveError& failure) {
        Refuse(failure.what());
    }
    if (for_walk) RoundForWalk(checked, limits);
    return checked;
}

}  // namespace kelvani
