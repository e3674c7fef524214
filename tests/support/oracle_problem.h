// The LP oracle's view of a problem the library holds: the region the engine built (its data and its
// cleaned weights) with the objective and the right-hand side.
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
    lp.weights.assign(engine.weights.begin(), engine.weights.end());
    return lp;
}

}  // namespace kelvani::testsupport
