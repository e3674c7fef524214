// The facet of the region D that an optimum lies on and the facets next to it, in double precision
// from the region's own data (its points, column scales and weights), for pictures and the 3-D files.
//
// The solve's facet is accurate to the solve's tolerance only: its master stops when its value and the
// best bound agree to a relative 1e-9, so its normal may be that of a hull facet of the vertices found,
// up to about 1e-5 away from the facet of D the ray enters through, and on large clouds that is many
// facets away. The entry facet is found in two steps (region_face.h reads and turns faces): Newton's
// method on the map from a normal to the oracle's farthest vertex brings the vertex next to the ray;
// the face of that normal is raised to a facet by turns towards the ray and turned across the edge the
// ray point lies outside of until the point lies on it. Each neighbour is one turn across an edge of
// it (in two dimensions, across an end).
#pragma once

#include <vector>

#include "engine/common/solve_limits.h"
#include "engine/region/engine_region.h"
#include "engine/region/facet_record.h"

namespace kelvani {

// The facets around the optimum of the ray along `objective` whose deciding facet the solve gives as
// `normal` and `h` (unit normal, normal . a + h = 0 on it and <= 0 on D, to the solve's tolerance), in
// the units of the points the region was built from: for d = 3 the neighbours across each edge of the
// facet the ray enters D through, in the order of its edges (none past 64 edges), then that facet itself; for d = 2 the
// edges at its two ends, then the edge itself; for any other d the solve's facet alone. The facets of
// d = 2 and 3 are D's own, with the normal and term of the data (the normal orthogonal to the
// differences of the points that tie along it, the term minus the region's largest normal . a) and
// their corners in boundary order, counter-clockwise seen from outside; where no entry facet is found
// (a region flat across the ray) the solve's facet alone, without corners. Stops as `limits` say
// (SolveStopped); its buffers are claimed from them.
std::vector<FacetRecord> FacetsAroundOptimum(EngineRegion& region, const std::vector<double>& objective,
                                             const std::vector<double>& normal, double h, SolveLimits& limits);

}  // namespace kelvani
