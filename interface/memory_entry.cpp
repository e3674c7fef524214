// The in-memory entry: kelvani_solve, kelvani_result_free and kelvani_region_weights. Each call hands
// one problem read in place to the solve with its own limits and converts the outcome, so calls on
// different threads share nothing.
#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/failure_text.h"
#include "engine/common/solve_error.h"
#include "engine/common/solve_limits.h"
#include "engine/region/exact_weights.h"
#include "engine/region/kind_weights.h"
#include "engine/region/region_check.h"
#include "engine/solve/solve.h"
#include "interface/memory_result.h"
#include "engine/solve/solve_parameters.h"
#include "kelvani/kelvani.h"

namespace {

// The caller's problem as the solve takes it: the arrays that are NULL refused, c and the "general"
// weights copied, the points read in place. Everything else is checked by the solve.
kelvani::Problem ProblemOf(const kelvani_problem* problem) {
    if (problem == nullptr) throw kelvani::SolveError("no problem given: the problem pointer is NULL");
    const kelvani_problem& given = *problem;
    if (given.region_kind == nullptr) throw kelvani::SolveError("no region kind given: region_kind is NULL");
    kelvani::Problem read;
    read.region_kind = given.region_kind;
    read.alpha = given.region_param;
    read.dimension = given.dimension;
    read.point_count = given.point_count;
    read.rhs = given.rhs;
    read.points = given.points;
    if (given.dimension >= 1) {
        if (given.objective == nullptr) throw kelvani::SolveError("no objective given: objective is NULL");
        read.objective.assign(given.objective, given.objective + given.dimension);
    }
    if (kelvani::TakesCallerWeights(read.region_kind) && given.point_count >= 1) {
        if (given.weights == nullptr) {
            throw kelvani::SolveError("region kind 'general' needs n = " + std::to_string(given.point_count) +
                                      " caller weights, but weights is NULL");
        }
        read.weights.assign(given.weights, given.weights + given.point_count);
    }
    return read;
}

void SolveInto(const kelvani_problem* problem, const kelvani_options* options, kelvani_result& result) {
    kelvani::SolveParameters parameters = kelvani::ParametersOfOptions(options);
    parameters.request.keep_facets = options != nullptr && options->keep_facets != 0;
    parameters.request.keep_corners = options != nullptr && options->keep_corners != 0;
    kelvani::SolveLimits limits(parameters.limits);
    const kelvani::Problem given = ProblemOf(problem);
    kelvani::Outcome outcome = kelvani::Solve(given, parameters.request, limits);
    kelvani::FillResult(std::move(outcome), given.dimension, result);
}

std::vector<double> RegionWeights(const char* kind, double alpha, int n) {
    if (kind == nullptr) throw kelvani::SolveError("no region kind given: kind is NULL");
    if (kelvani::TakesCallerWeights(kind)) {
        throw kelvani::SolveError("region kind 'general' has no weights of its own: a solve takes them from the caller");
    }
    kelvani::CheckRegion(kind, alpha, 1, n, 0, kelvani::KindWords::kStrict);
    return kelvani::ExactWeights(kind, alpha, n, {});
}

// The status of a failure around the solve (the solve itself throws nothing): KELVANI_MEMORY_EXHAUSTED
// when memory ran out filling the result, KELVANI_ERROR for a problem refused before it. Call it only
// inside a catch block.
int FailureStatus() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return KELVANI_MEMORY_EXHAUSTED;
    } catch (...) {
    }
    return KELVANI_ERROR;
}

}  // namespace

extern "C" KELVANI_API int kelvani_solve(const kelvani_problem* problem, const kelvani_options* options,
                                         kelvani_result* result) {
    if (result == nullptr) return KELVANI_ERROR;
    *result = kelvani::EmptyResult(KELVANI_ERROR);
    try {
        SolveInto(problem, options, *result);
    } catch (...) {
        kelvani::ReleaseResult(*result);
        *result = kelvani::EmptyResult(FailureStatus());
        kelvani::DescribeCurrentFailure(result->error, sizeof result->error);
    }
    return result->status;
}

extern "C" KELVANI_API void kelvani_result_free(kelvani_result* result) {
    if (result != nullptr) kelvani::ReleaseResult(*result);
}

extern "C" KELVANI_API int kelvani_region_weights(const char* kind, double alpha, int n, double* weights, char* error,
                                                  int error_size) {
    const std::size_t error_room = error != nullptr && error_size > 0 ? static_cast<std::size_t>(error_size) : 0;
    if (error_room > 0) error[0] = '\0';
    try {
        const std::vector<double> cleaned = RegionWeights(kind, alpha, n);
        if (weights == nullptr) throw kelvani::SolveError("no room for the weights given: weights is NULL");
        std::copy(cleaned.begin(), cleaned.end(), weights);
        return 0;
    } catch (...) {
        kelvani::DescribeCurrentFailure(error, error_room);
        return KELVANI_ERROR;
    }
}
