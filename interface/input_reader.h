// The file entry's reading of the problem file, under the limits of its run.
#pragma once

#include "engine/common/solve_limits.h"
#include "kelvani/legacy/input_ag.h"

namespace kelvani {

// InputAg::Receive on `record`, with the file's text and its data points claimed from `limits` before
// they are read, and `limits` polled while the points are read.
void ReceiveRecord(InputAg& record, char* file_name, char* folder, SolveLimits& limits);

}  // namespace kelvani
