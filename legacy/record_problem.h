// The problem a file entry's record holds, as the solve takes it.
#pragma once

#include <vector>

#include "engine/solve/problem.h"
#include "kelvani/legacy/input_ag.h"

namespace kelvani {

// The problem of `record`: its single-precision numbers widened, the first d coordinates of each point
// into `points` (which the problem reads), an unknown region word weighted like "zonoid". Throws
// kelvani::SolveError when the record does not hold d objective entries and n points of at least d
// coordinates (a record put together by a host rather than by Receive may not).
Problem ProblemOfRecord(const InputAg& record, std::vector<double>& points);

}  // namespace kelvani
