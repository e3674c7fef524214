// The in-memory problem copied out of the caller's arrays with every check of its data made before any
// solve: NULL pointers, sizes, numbers that are not finite and a zero c, each named by field and entry.
// The region and the "general" weights are checked with the other parameters (solve_parameters.cpp).

#include "interface/memory_problem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/region/construction.h"
#include "engine/common/number_text.h"
#include "engine/region/region_check.h"
#include "kelvani/legacy/error.h"

namespace kelvani {
namespace {

void RequireFinite(float value, const std::string& name) {
    if (!std::isfinite(value)) throw Error(name + " = " + ShortestText(value) + " is not a finite number");
}

std::string Entry(const char* array, std::size_t i) { return std::string(array) + "[" + std::to_string(i) + "]"; }

}  // namespace

MemoryProblem CopyMemoryProblem(const kelvani_problem* problem, SolveLimits& limits) {
    if (problem == nullptr) throw Error("no problem given: the problem pointer is NULL");
    const kelvani_problem& given = *problem;
    if (given.region_kind == nullptr) throw Error("no region kind given: region_kind is NULL");

    MemoryProblem copy;
    copy.region_kind = given.region_kind;
    copy.region_param = given.region_param;
    const bool general = TakesCallerWeights(copy.region_kind);
    if (general && given.weights == nullptr && given.point_count >= 1) {
        throw Error("region kind 'general' needs n = " + std::to_string(given.point_count) +
                    " caller weights, but weights is NULL");
    }
    CheckEngineSizes(copy.region_kind, given.dimension, given.point_count, general ? given.point_count : 0);
    const auto d = static_cast<std::size_t>(given.dimension);
    const auto n = static_cast<std::size_t>(given.point_count);

    if (given.objective == nullptr) throw Error("no objective given: objective is NULL");
    copy.dimension = given.dimension;
    copy.objective.assign(given.objective, given.objective + d);
    for (std::size_t i = 0; i < d; ++i) RequireFinite(copy.objective[i], Entry("c", i));
    if (std::all_of(copy.objective.begin(), copy.objective.end(), [](float c) { return c == 0.0f; })) {
        throw Error("the objective vector c is zero, so there is nothing to minimise");
    }
    RequireFinite(given.rhs, "b");
    copy.rhs = given.rhs;

    if (given.points == nullptr) throw Error("no data points given: points is NULL");
    limits.Claim(BytesOf(n, (d + (general ? 1 : 0)) * sizeof(float)), "the solve's copy of the data points");
    copy.coordinates.assign(given.points, given.points + n * d);
    // The entry's name is written only for the message: building it for every entry would cost more
    // than the solve on large clouds.
    const auto not_finite = std::find_if(copy.coordinates.begin(), copy.coordinates.end(),
                                         [](float value) { return !std::isfinite(value); });
    if (not_finite != copy.coordinates.end()) {
        const auto at = static_cast<std::size_t>(not_finite - copy.coordinates.begin());
        RequireFinite(*not_finite, "points[" + std::to_string(at / d) + ", " + std::to_string(at % d) + "]");
    }

    // Checked and normalised with the region (CheckedRegionWeights).
    if (general) copy.weights.assign(given.weights, given.weights + n);
    return copy;
}

}  // namespace kelvani
