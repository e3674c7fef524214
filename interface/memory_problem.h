// The problem of the in-memory entry, checked and copied out of the caller's arrays.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/common/solve_limits.h"
#include "kelvani/kelvani.h"
#include "kelvani/legacy/point.h"

namespace kelvani {

struct MemoryProblem {
    int dimension = 0;
    std::vector<float> objective;
    float rhs = 0.0f;
    std::string region_kind;
    float region_param = 0.0f;
    // n points of d coordinates, point after point.
    std::vector<float> coordinates;
    // The caller's weights for "general", as given; empty for every other kind.
    std::vector<float> weights;

    int point_count() const { return static_cast<int>(coordinates.size() / static_cast<std::size_t>(dimension)); }
};

// Copies `problem` out of the caller's arrays. Throws kelvani::Error naming the field (and the entry,
// counted from 0) when a pointer the problem needs is NULL, d or n is below 1, a number is not finite
// or c is zero. The region, and the "general" weights, are checked by CheckedRegionWeights. The copies
// of the points and weights are claimed from `limits` before they are made.
MemoryProblem CopyMemoryProblem(const kelvani_problem* problem, SolveLimits& limits);

}  // namespace kelvani
