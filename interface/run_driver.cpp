// The file entry's solve on the problem as read, and InputAg::ProcessData on the exported record: the
// region checked (solve_parameters.cpp), the scaled solve run, its context published to the exported
// variables (after a failure too), and the outcome turned into x in single precision (or, for the
// record, the report's markers). The file entry's solve keeps facets only where they are drawn
// (d = 3), so that the exact method builds no walk's engine for any other d.

#include <cstddef>
#include <list>
#include <string>
#include <utility>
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

// The facets of the engine's region, in single precision, as plain numbers.
std::vector<kelvani::FacetRecord> FacetRecordsOf(const std::list<Facet>& facets) {
    std::vector<kelvani::FacetRecord> records;
    records.reserve(facets.size());
    for (const Facet& facet : facets) {
        kelvani::FacetRecord record;
        record.normal.assign(facet.normal.coordinates.begin(), facet.normal.coordinates.end());
        record.h = facet.member_h;
        for (const ExtremePoint& corner : facet.vertices) {
            record.corners.insert(record.corners.end(), corner.coordinates.begin(), corner.coordinates.end());
        }
        records.push_back(std::move(record));
    }
    return records;
}

// Runs the solve under the thread limit, publishing its context however it ends.
kelvani::SolveOutcome RunPublished(kelvani::ScaledSolve& solve, const kelvani::SolveParameters& parameters,
                                   bool keep_facets) {
    kelvani::SolveContext context;
    kelvani::SolveOutcome outcome;
    try {
        outcome = kelvani::WithThreadLimit(parameters.threads, [&] { return solve.Run(parameters.method, keep_facets, context); });
    } catch (...) {
        kelvani::PublishContext(context);
        throw;
    }
    kelvani::PublishContext(context);
    return outcome;
}

}  // namespace

namespace kelvani {

FileOutcome SolveFileProblem(const ProblemRead& problem, const SolveParameters& parameters, SolveLimits& limits) {
    const std::vector<double> weights =
        CheckedRegionWeights(problem.kind, problem.alpha, problem.d, problem.n, std::vector<double>{}, KindWords::kLenient);
    const bool drawn = problem.d == 3;
    ScaledSolve solve(problem.kind, problem.alpha, problem.d, problem.n, problem.points.data(), weights,
                      problem.objective, problem.rhs, limits);
    const SolveOutcome outcome = RunPublished(solve, parameters, drawn);
    FileOutcome file_outcome;
    file_outcome.status = outcome.status;
    file_outcome.passes = outcome.passes;
    if (outcome.status == kOptimal) {
        file_outcome.x = SinglePrecisionOptimum(outcome.x);
        if (drawn) file_outcome.facets = FacetRecordsOf(solve.Facets(true));
    }
    return file_outcome;
}

std::vector<float> ProcessRecord(InputAg& record, ResultAg* result, const SolveParameters& parameters, SolveLimits& limits) {
    if (result == nullptr) throw Error("ProcessData needs a result record to fill");
    const std::vector<float> checked_weights = CheckedRegionWeights(
        record.region_kind, record.region_param, record.dimension, record.point_count, record.weights, KindWords::kLenient);
    RequireListsOfRecordSize(record);

    ScaledSolve solve(record.region_kind, record.region_param, record.dimension, record.data, checked_weights,
                      record.objective, record.rhs, limits);
    record.data = solve.Data();
    record.centre = solve.Centre();

    // The solve itself shares nothing with other threads; this driver then leaves the static direction
    // and the timings in the exported variables, also after a failed solve.
    const SolveOutcome outcome = RunPublished(solve, parameters, true);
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
