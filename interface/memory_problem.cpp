// The in-memory problem copied out of the caller's arrays with every check of its data made before any
// solve: NULL pointers, sizes, numbers that are not finite and a zero c, each named by field and entry.
// The region and the "general" weights are checked with the other parameters (solve_parameters.h).

#include "interface/memory_problem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include "engine/region/construction.h"
#include "engine/common/number_text.h"
#include "engine/region/region_check.h"
#include "kelvani/legacy/error.h"

namespace kelvani {
namespace {

void RequireFinite(double value, const std::string& name) {
    if (!std::isfinite(value)) throw Error(name + " = " + ShortestText(value) + " is not a finite number");
}

std::string Entry(const char* array, std::size_t i) { return std::string(array) + "[" + std::to_string(i) + "]"; }

std::string PointEntry(std::size_t j, std::size_t i) {
    return "points[" + std::to_string(j) + ", " + std::to_string(i) + "]";
}

// Whether `value` rounds to single precision as a problem file's number can be read: zero, or a normal
// float.
bool FitsSinglePrecision(double value) { return value == 0.0 || std::isnormal(static_cast<float>(value)); }

// `value` rounded to single precision; throws, naming the entry `name()`, when it does not fit.
template <typename Name>
double Rounded(double value, const Name& name) {
    if (!FitsSinglePrecision(value)) {
        throw Error(name() + " = " + ShortestText(value) +
                    " lies beyond the range of single precision, in which the walk works; the exact method takes it");
    }
    return static_cast<float>(value);
}

}  // namespace

MemoryProblem ReadMemoryProblem(const kelvani_problem* problem, SolveLimits& limits) {
    if (problem == nullptr) throw Error("no problem given: the problem pointer is NULL");
    const kelvani_problem& given = *problem;
    if (given.region_kind == nullptr) throw Error("no region kind given: region_kind is NULL");

    MemoryProblem read;
    read.region_kind = given.region_kind;
    read.region_param = given.region_param;
    const bool general = TakesCallerWeights(read.region_kind);
    if (general && given.weights == nullptr && given.point_count >= 1) {
        throw Error("region kind 'general' needs n = " + std::to_string(given.point_count) +
                    " caller weights, but weights is NULL");
    }
    CheckEngineSizes(read.region_kind, given.dimension, given.point_count, general ? given.point_count : 0);
    const auto d = static_cast<std::size_t>(given.dimension);
    const auto n = static_cast<std::size_t>(given.point_count);

    if (given.objective == nullptr) throw Error("no objective given: objective is NULL");
    read.dimension = given.dimension;
    read.objective.assign(given.objective, given.objective + d);
    for (std::size_t i = 0; i < d; ++i) RequireFinite(read.objective[i], Entry("c", i));
    if (std::all_of(read.objective.begin(), read.objective.end(), [](double c) { return c == 0.0; })) {
        throw Error("the objective vector c is zero, so there is nothing to minimise");
    }
    RequireFinite(given.rhs, "b");
    read.rhs = given.rhs;

    if (given.points == nullptr) throw Error("no data points given: points is NULL");
    read.point_count = given.point_count;
    read.points = given.points;
    if (general) limits.Claim(BytesOf(n, sizeof(double)), "the solve's copy of the weights");
    // The entry's name is written only for the message: building it for every entry would cost more
    // than the solve on large clouds.
    const double* const end = read.points + n * d;
    const double* const not_finite = std::find_if(read.points, end, [](double value) { return !std::isfinite(value); });
    if (not_finite != end) {
        const auto at = static_cast<std::size_t>(not_finite - read.points);
        RequireFinite(*not_finite, PointEntry(at / d, at % d));
    }

    // Checked and normalised with the region (CheckedRegionWeights).
    if (general) read.weights.assign(given.weights, given.weights + n);
    return read;
}

void RoundToSinglePrecision(MemoryProblem& problem, SolveLimits& limits) {
    const auto d = static_cast<std::size_t>(problem.dimension);
    const auto n = static_cast<std::size_t>(problem.point_count);
    for (std::size_t i = 0; i < d; ++i) problem.objective[i] = Rounded(problem.objective[i], [i] { return Entry("c", i); });
    problem.rhs = Rounded(problem.rhs, [] { return std::string("b"); });
    problem.region_param = static_cast<float>(problem.region_param);
    // Normalised, the weights lie in [0, 1]; those too small for single precision are cleaned to 0 anyway.
    for (double& w : problem.weights) w = static_cast<float>(w);
    limits.Claim(BytesOf(n, d * sizeof(double)), "the solve's rounded copy of the data points");
    std::vector<double> rounded(problem.points, problem.points + n * d);
    for (std::size_t at = 0; at < rounded.size(); ++at) {
        rounded[at] = Rounded(rounded[at], [at, d] { return PointEntry(at / d, at % d); });
    }
    problem.rounded = std::move(rounded);
    problem.points = problem.rounded.data();
}

}  // namespace kelvani
