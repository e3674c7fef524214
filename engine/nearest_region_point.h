// The point of the trimmed region nearest to a given point, as a convex combination of the region's
// vertices.
//
// The minimum-norm-point iteration (Wolfe) needs of the region only its vertex in a given direction,
// which one sort of the projections gives (WeightedCloud::SupportOrder). It keeps a small set of
// affinely independent vertices, moves to the nearest point of their affine hull whenever that point
// lies inside their simplex, and otherwise steps back to the simplex's boundary and drops a vertex.
// In exact arithmetic it ends after finitely many steps; here it ends when the vertex oracle can no
// longer bring the point closer, to within double rounding.
//
// What it returns is a proof either way: a distance of (nearly) zero comes with the convex combination
// that reaches the target; a positive distance comes with the nearest point p, and then every point a
// of the region has (a - target) . (p - target) >= |p - target|^2, a separating hyperplane.
#pragma once

#include <vector>

#include "engine/weighted_cloud.h"

namespace kelvani {

struct NearestRegionPoint {
    // The nearest point found, and its distance from the target.
    std::vector<double> point;
    double distance = 0.0;
    // The vertices whose convex combination with `coefficients` is `point`, and the orderings of the
    // points that give them.
    std::vector<std::vector<double>> vertices;
    std::vector<std::vector<int>> orders;
    std::vector<double> coefficients;
    // Whether the iteration ended by its stopping rule, not by its step bound.
    bool converged = false;
};

// With `decide_within` > 0 the iteration only decides whether the target lies in the region: it ends as
// soon as its point comes within that distance of the target, or as soon as a vertex proves the target
// outside (then `point` separates but need not be the nearest).
NearestRegionPoint NearestPointOfRegion(const WeightedCloud& region, const std::vector<double>& target,
                                        double decide_within = 0.0);

}  // namespace kelvani
