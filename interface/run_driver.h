// The run driver of the file entry, under the options and limits of its run.
#pragma once

#include <vector>

#include "engine/common/solve_limits.h"
#include "kelvani/legacy/input_ag.h"
#include "kelvani/kelvani.h"
#include "kelvani/legacy/result_ag.h"

namespace kelvani {

// InputAg::ProcessData on `record`, with the method and the thread limit of `options` (NULL: from the
// environment, KELVANI_METHOD and KELVANI_THREADS), stopping as `limits` say (SolveStopped).
std::vector<float> ProcessRecord(InputAg& record, ResultAg* result, const kelvani_options* options, SolveLimits& limits);

}  // namespace kelvani
