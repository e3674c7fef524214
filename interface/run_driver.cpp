// InputAg::ProcessData, the file entry's solve: the method and the thread limit taken from the
// environment and the region checked (solve_parameters.cpp), the record checked, the scaled solve run,
// its context published to the exported variables (after a failure too), and the outcome turned into x
// or the report's markers.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/solve/solve.h"
#include "interface/run_driver.h"
#include "interface/scaled_solve.h"
#include "interface/solution_report.h"
#include "interface/solve_context.h"
#include "interface/solve_parameters.h"
#include "interface/thread_limit.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/input_ag.h"
#include "kelvani/legacy/result_ag.h"

namespace {

// The engine reads d objective entries and n points of d coordinates; a record put together by a
// C++ host rather than by Receive may not hold them.
void RequireListsOfRecordSize(const InputAg& record) {
    const auto d = static_cast<std::size_t>(record.dimension);
    if (record.objective.size() != d) {
        throw kelvani::Error("the problem record holds " + std::to_string(record.objective.size()) +
                             " objective coefficients, but d is " + std::to_string(record.dimension));
    }
    if (record.data.size() != static_cast<std::size_t>(record.point_count)) {
        throw kelvani::Error("the problem record holds " + std::to_string(record.data.size()) +
                             " data points, but n is " + std::to_string(record.point_count));
    }
    for (std::size_t j = 0; j < record.data.size(); ++j) {
        if (record.data[j].coordinates.size() < d) {
            throw kelvani::Error("data point " + std::to_string(j + 1) + " of the problem record has fewer than d = " +
                                 std::to_string(record.dimension) + " coordinates");
        }
    }
}

}  // namespace

namespace kelvani {

std::vector<float> ProcessRecord(InputAg& record, ResultAg* result, const SolveParameters& parameters, SolveLimits& limits) {
    if (result == nullptr) throw Error("ProcessData needs a result record to fill");
    const std::vector<float> checked_weights = CheckedRegionWeights(
        record.region_kind, record.region_param, record.dimension, record.point_count, record.weights, KindWords::kLenient);
    RequireListsOfRecordSize(record);

    ScaledSolve solve(record.region_kind, record.region_param, record.dimension, record.data, checked_weights,
                      record.objective, record.rhs, limits);
    record.data = solve.Data();
    record.centre = solve.Centre();

    // The solve itself shares nothing with other threads; this driver of the file entry then leaves
    // the static direction and the timings in the exported variables, also after a failed solve.
    SolveContext context;
    SolveOutcome outcome;
    try {
        outcome = WithThreadLimit(parameters.threads, [&] { return solve.Run(parameters.method, true, context); });
    } catch (...) {
        PublishContext(context);
        throw;
    }
    PublishContext(context);
    // An outcome the data do not decide in double precision is an error of this entry, with its reason.
    if (outcome.status == kUndecided) throw Error(outcome.certificate);
    record.passes = outcome.passes;

    const auto d = static_cast<std::size_t>(record.dimension);
    switch (outcome.status) {
        case kUnlimited: return std::vector<float>(d, kUnlimitedMarker);
        case kNoSolution: return std::vector<float>(d, kNoSolutionMarker);
        default: break;
    }
    result->facets = solve.Facets(record.dimension == 3);
    return kelvani::SinglePrecisionOptimum(outcome.x);
}

}  // namespace kelvani

// Called by a host on its own record: the method and threads from the environment, no limits.
std::vector<float> InputAg::ProcessData(ResultAg* result) {
    kelvani::SolveLimits unlimited;
    return kelvani::ProcessRecord(*this, result, kelvani::ParametersFromEnvironment(), unlimited);
}
