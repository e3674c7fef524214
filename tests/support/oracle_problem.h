// The LP oracle's view of a problem the library holds: the engine's data, the weights of its kind
// worked out on their own (reference_weights.h; the caller's own for "general", normalised in extended
// precision), the objective and the right-hand side.
#pragma once

#include <vector>

#include "kelvani/legacy/process_ag.h"
#include "support/lp_oracle.h"
#include "support/reference_weights.h"

namespace kelvani::testsupport {

inline LpProblem OracleProblemOf(const ProcessAg& engine, const std::vector<float>& objective, float rhs) {
    LpProblem lp;
    lp.dimension = engine.dimension;
    lp.objective.assign(objective.begin(), objective.end());
    lp.rhs = rhs;
    for (const Point& p : engine.data) lp.points.emplace_back(p.coordinates.begin(), p.coordinates.end());
    if (engine.region_kind == "general") {
        long double total = 0.0L;
        for (const float w : engine.weights) total += w;
        for (const float w : engine.weights) lp.weights.push_back(static_cast<double>(w / total));
    } else {
        lp.weights = ReferenceWeights(engine.region_kind, engine.region_param, engine.point_count);
    }
    return lp;
}

}  // namespace kelvani::testsupport
