// The convex hull of a finite point set in k >= 2 dimensions, by qhull's reentrant library
// (libqhull_r): its vertices and its facets, coplanar pieces merged into one facet.
#pragma once

#include <vector>

namespace kelvani {

struct HullFacet {
    // Indices of the input points that are vertices of the facet, ascending.
    std::vector<int> vertices;
    // The facet's hyperplane normal . p + offset = 0, the normal of unit length and pointing out of
    // the hull.
    std::vector<double> normal;
    double offset = 0.0;
};

struct Hull {
    // Indices of the input points that are vertices of the hull, ascending.
    std::vector<int> vertices;
    std::vector<HullFacet> facets;
};

// The hull of the m points of k coordinates in `points` (point after point). The points must span k
// dimensions. Throws SolveError with qhull's own message when qhull fails (a flat input, a
// precision error it cannot repair).
Hull ConvexHull(int k, const std::vector<double>& points);

}  // namespace kelvani
