// InputAg::ProcessData, for hosts that build or read a record themselves: the record's problem handed
// to the one solve with the method and threads of the environment, its readings published to the
// exported variables, and the outcome turned into the solution list and the result's facets.

#include <new>
#include <utility>
#include <vector>

#include "engine/common/solve_error.h"
#include "engine/common/solve_limits.h"
#include "engine/solve/solve.h"
#include "engine/solve/solve_parameters.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/input_ag.h"
#include "kelvani/legacy/process_ag.h"
#include "kelvani/legacy/result_ag.h"
#include "legacy/facet_list.h"
#include "legacy/published_solve.h"
#include "legacy/record_problem.h"
#include "legacy/solution_list.h"

namespace {

std::vector<float> Solved(InputAg& record, ResultAg& result) {
    const kelvani::SolveParameters parameters = kelvani::ParametersFromEnvironment();
    std::vector<double> points;
    const kelvani::Problem problem = kelvani::ProblemOfRecord(record, points);
    {
        // The record documents the engine's order and centre of the data: its construction gives them.
        const ProcessAg engine(record.region_kind, record.region_param, record.dimension, record.point_count,
                               record.data, record.weights);
        record.data = engine.data;
        record.centre = engine.centre;
    }

    kelvani::SolveRequest request = parameters.request;
    request.keep_facets = true;
    request.keep_corners = record.dimension == 3;
    request.read_processor_time = true;
    kelvani::SolveLimits unlimited;
    const kelvani::Outcome outcome = kelvani::Solve(problem, request, unlimited);
    if (outcome.ending != kelvani::Ending::kRefused) kelvani::PublishSolve(outcome, problem.dimension);
    record.passes = outcome.passes;
    switch (outcome.ending) {
        case kelvani::Ending::kSolved: break;
        case kelvani::Ending::kMemoryLimit:
        case kelvani::Ending::kOutOfMemory: throw std::bad_alloc();
        default: throw kelvani::SolveError(outcome.message);
    }
    if (outcome.status == kelvani::kOptimal) result.facets = kelvani::FacetList(outcome.facets, record.dimension);
    return kelvani::SolutionList(outcome, record.dimension);
}

}  // namespace

std::vector<float> InputAg::ProcessData(ResultAg* result) {
    if (result == nullptr) throw kelvani::Error("ProcessData needs a result record to fill");
    try {
        return Solved(*this, *result);
    } catch (const kelvani::SolveError& failure) {
        throw kelvani::Error(failure.what());
    }
}
