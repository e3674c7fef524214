// Regions that are one point: with all weights equal every weighted mean is the mean of the data.
#pragma once

#include <vector>

#include "engine/solve.h"
#include "kelvani/point.h"
#include "kelvani/process_ag.h"

namespace kelvani {

bool AllWeightsEqual(const std::vector<float>& weights);

// Decides the problem over the one-point region directly: the constraint is the half-space m . x >= b.
SolveOutcome SolveSinglePoint(const ProcessAg& engine, const Point& objective, float rhs);

}  // namespace kelvani
