// The LP oracle's view of a problem the library holds: the region the engine built (its data and its
// cleaned weights) with the objective and the right-hand side. Also the data points of a problem
// written as rows of coordinates.
#pragma once

#include <vector>

#include "kelvani/point.h"
#include "kelvani/process_ag.h"
#include "support/lp_oracle.h"

namespace kelvani::testsupport {

// Each row as a data point of the row's dimension.
inline std::vector<Point> PointsOf(const std::vector<std::vector<float>>& rows) {
    std::vector<Point> points;
    points.reserve(rows.size());
    for (const std::vector<float>& row : rows) {
        Point p(static_cast<int>(row.size()));
        p.coordinates = row;
        points.push_back(p);
    }
    return points;
}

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
