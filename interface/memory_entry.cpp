// The in-memory entry: kelvani_solve, kelvani_result_free and kelvani_region_weights. Every solve
// builds its own engine and keeps its own context and limits, so calls on different threads share
// nothing.
#include <algorithm>
#include <list>
#include <new>
#include <string>
#include <vector>

#include "engine/common/solve_limits.h"
#include "engine/region/construction.h"
#include "engine/region/exact_weights.h"
#include "engine/region/region_check.h"
#include "engine/solve/solve.h"
#include "interface/failure_text.h"
#include "interface/memory_problem.h"
#include "interface/memory_result.h"
#include "interface/scaled_solve.h"
#include "interface/solve_context.h"
#include "interface/solve_parameters.h"
#include "interface/thread_limit.h"
#include "kelvani/legacy/error.h"
#include "kelvani/kelvani.h"

namespace {

void SolveInto(const kelvani_problem* problem, const kelvani_options* options, kelvani_result& result) {
    const kelvani::SolveParameters parameters = kelvani::ParametersOfOptions(options);
    const bool keep_facets = options != nullptr && options->keep_facets != 0;
    const bool keep_corners = options != nullptr && options->keep_corners != 0;
    kelvani::SolveLimits limits(parameters.limits);
    kelvani::MemoryProblem given = kelvani::ReadMemoryProblem(problem, limits);
    const int d = given.dimension;
    const int n = given.point_count;
    given.weights = kelvani::CheckedRegionWeights(given.region_kind, given.region_param, d, n, given.weights,
                                                  kelvani::KindWords::kStrict);
    // The walk works in single precision on the numbers rounded as the file entry reads them, alpha
    // included; the exact solve on the caller's doubles.
    kelvani::RegionAlpha alpha = given.region_param;
    if (parameters.method == kelvani::SolveMethod::kWalk) {
        kelvani::RoundToSinglePrecision(given, limits);
        alpha = static_cast<float>(given.region_param);
    }
    kelvani::ScaledSolve solve(given.region_kind, alpha, d, n, given.points, std::move(given.weights), given.objective,
                               given.rhs, limits);

    // The context stays with this solve: nothing is published into the process-wide variables, so no
    // processor time is read for them.
    kelvani::SolveContext context;
    context.reads_processor_time = false;
    const kelvani::SolveOutcome outcome =
        kelvani::WithThreadLimit(parameters.threads, [&] { return solve.Run(parameters.method, keep_facets, context); });
    // An outcome the data do not decide in double precision is an error of this entry, with its reason.
    if (outcome.status == kelvani::kUndecided) throw kelvani::Error(outcome.certificate);
    std::list<Facet> facets;
    if (outcome.status == kelvani::kOptimal && keep_facets) facets = solve.Facets(keep_corners && d == 3);
    kelvani::FillResult(outcome, given.objective, facets, result);
}

std::vector<double> RegionWeights(const char* kind, double alpha, int n) {
    if (kind == nullptr) throw kelvani::Error("no region kind given: kind is NULL");
    if (kelvani::TakesCallerWeights(kind)) {
        throw kelvani::Error("region kind 'general' has no weights of its own: a solve takes them from the caller");
    }
    kelvani::CheckRegion(kind, alpha, 1, n, 0, kelvani::KindWords::kStrict);
    return kelvani::ExactWeights(kind, alpha, n, {});
}

// The status of the failure being handled: a stop's own, KELVANI_MEMORY_EXHAUSTED when memory ran out,
// KELVANI_ERROR for any other. Call it only inside a catch block.
int FailureStatus() noexcept {
    try {
        throw;
    } catch (const kelvani::SolveStopped& stop) {
        switch (stop.reason()) {
            case kelvani::StopReason::kTimeLimit: return KELVANI_TIME_LIMIT_REACHED;
            case kelvani::StopReason::kCancelled: return KELVANI_CANCELLED;
            case kelvani::StopReason::kMemoryLimit: return KELVANI_MEMORY_EXHAUSTED;
        }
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
        if (weights == nullptr) throw kelvani::Error("no room for the weights given: weights is NULL");
        std::copy(cleaned.begin(), cleaned.end(), weights);
        return 0;
    } catch (...) {
        kelvani::DescribeCurrentFailure(error, error_room);
        return KELVANI_ERROR;
    }
}
