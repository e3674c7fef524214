// How deep a point lies inside a simplex of which it is a convex combination: a proof that a ball
// round it lies in the simplex, and so in any convex set that holds the simplex's corners.
#pragma once

#include <vector>

namespace kelvani {

// The distance from the origin to the boundary of the simplex of `vertices` (d + 1 of d entries each)
// when the origin is their combination with the convex `weights`: min over the facets of the weight
// of the vertex opposite it over the length of the gradient of that barycentric coordinate. 0 when the
// vertices are not d + 1, span no simplex the working precision resolves, or a weight is not positive.
double OriginDepthInSimplex(const std::vector<std::vector<double>>& vertices, const std::vector<double>& weights);

}  // namespace kelvani
