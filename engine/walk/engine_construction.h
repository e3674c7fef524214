// The construction of the walk's engine: the centre of the data, the data sorted by increasing
// coordinate sum, and the cleaned single-precision weights of the region kind.
#pragma once

#include <string>
#include <vector>

#include "kelvani/legacy/point.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani {

// Builds `engine` as ProcessAg's constructor documents: the centre, the data sorted by increasing
// coordinate sum, and the cleaned weights of `kind` (the caller's for "general"). Throws
// kelvani::SolveError when the sizes do not fit (d < 1, n < 1, fewer points or coordinates than d and n
// ask, or no weight per point for "general").
void ConstructEngine(ProcessAg& engine, std::string kind, float alpha, int d, int n, std::vector<Point> points,
                     std::vector<float> caller_weights);

}  // namespace kelvani
