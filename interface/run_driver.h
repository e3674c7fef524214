// The run driver of the file entry, under the options and limits of its run: the solve of the problem
// as read from its file, and InputAg::ProcessData on the exported record.
#pragma once

#include <vector>

#include "engine/common/solve_limits.h"
#include "engine/common/solve_status.h"
#include "engine/region/facet_record.h"
#include "interface/files/problem_read.h"
#include "interface/solve_parameters.h"
#include "kelvani/legacy/input_ag.h"
#include "kelvani/kelvani.h"
#include "kelvani/legacy/result_ag.h"

namespace kelvani {

// What the file entry reports of a solve.
struct FileOutcome {
    SolveStatus status = kOptimal;
    // kOptimal: the optimal x in single precision, as the report writes it.
    std::vector<float> x;
    // kOptimal with d = 3: the facets the solve kept, with their corners, for the 3-D files.
    std::vector<FacetRecord> facets;
    int passes = 0;
};

// The solve of a problem read whole from its file (ProblemFault found nothing): the region checked
// (unknown words weighted like "zonoid"), then solved by the method and with the thread count of
// `parameters`, on the points as read (in place), stopping as `limits` say (SolveStopped). Its timing
// is published to the exported variables, after a failure too. Throws kelvani::Error when the region
// is not defined for the problem, the outcome cannot be certified or an entry of x lies beyond single
// precision.
FileOutcome SolveFileProblem(const ProblemRead& problem, const SolveParameters& parameters, SolveLimits& limits);

// InputAg::ProcessData on `record`: the region checked (unknown words weighted like "zonoid"), then
// solved with the method and the thread count of `parameters` (solve_parameters.h), stopping as
// `limits` say (SolveStopped).
std::vector<float> ProcessRecord(InputAg& record, ResultAg* result, const SolveParameters& parameters, SolveLimits& limits);

}  // namespace kelvani
