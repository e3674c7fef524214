// The problem of the in-memory entry, checked, with the caller's points read in place.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/common/solve_limits.h"
#include "kelvani/kelvani.h"

namespace kelvani {

struct MemoryProblem {
    int dimension = 0;
    std::vector<double> objective;
    double rhs = 0.0;
    std::string region_kind;
    double region_param = 0.0;
    int point_count = 0;
    // n points of d coordinates, point after point: the caller's array (read only during the call),
    // or `rounded` once the problem is rounded to single precision.
    const double* points = nullptr;
    // The caller's weights for "general", as given until the region's check normalises them (rising,
    // summing to 1); empty for every other kind.
    std::vector<double> weights;
    // The points rounded to single precision (and widened back), when they are.
    std::vector<double> rounded;
};

// Checks `problem` and copies out of the caller's arrays all but the points. Throws kelvani::Error
// naming the field (and the entry, counted from 0) when a pointer the problem needs is NULL, d or n is
// below 1, a number is not finite or c is zero. The region and the "general" weights are checked by
// CheckedRegionWeights. The copy of the weights is claimed from `limits` before it is made.
MemoryProblem ReadMemoryProblem(const kelvani_problem* problem, SolveLimits& limits);

// Every number of `problem` rounded to single precision, as the file entry reads them: the walk's
// arithmetic. The "general" weights must be normalised already (they then lie in [0, 1]). Throws kelvani::Error naming the first number that is not zero and rounds to no normal
// single-precision number (beyond about 3.4e38, or below about 1.2e-38, in magnitude). The rounded
// copy of the points is claimed from `limits` first.
void RoundToSinglePrecision(MemoryProblem& problem, SolveLimits& limits);

}  // namespace kelvani
