// The LP oracle's view of a problem the library holds: the region the engine built (its data and its
// cleaned weights, normalised in extended precision) with the objective and the right-hand side.
#pragma once

#include <vector>

#include "kelvani/process_ag.h"
#include "support/lp_oracle.h"

namespace kelvani::testsupport {

inline LpProblem OracleProblemOf(const ProcessAg& engine, const std::vector<float>& objective, float rhs) {
    LpProblem lp;
    lp.dimension = engine.dimension;
    lp.objective.assign(objective.begin(), objective.end());
    lp.rhs = rhs;
    for (const Point& p : engine.data) lp.points.emplace_back(p.coordinates.begin(), p.coordinates.end());
    // The engine's cleaned weights sum to 1 only within the rounding of a float sum; the region is
    // that of the same weights summing to 1 exactly.
    long double total = 0.0L;
    for (const float w : engine.weights) total += w;
    for (const float w : engine.weights) lp.weights.push_back(static_cast<double>(w / total));
    return lp;
}

}  // namespace kelvani::testsupport
