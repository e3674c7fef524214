// The run driver of the file entry, under the options and limits of its run.
#pragma once

#include <vector>

#include "engine/common/solve_limits.h"
#include "interface/solve_parameters.h"
#include "kelvani/legacy/input_ag.h"
#include "kelvani/kelvani.h"
#include "kelvani/legacy/result_ag.h"

namespace kelvani {

// InputAg::ProcessData on `record`: the region checked (unknown words weighted like "zonoid"), then
// solved with the method and the thread count of `parameters` (solve_parameters.h), stopping as
// `limits` say (SolveStopped).
std::vector<float> ProcessRecord(InputAg& record, ResultAg* result, const SolveParameters& parameters, SolveLimits& limits);

}  // namespace kelvani
