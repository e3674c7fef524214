// The region D itself, exactly: its vertices and its facets, built from the support oracle.
//
// The hull of vertices of D lies inside D. Each of its facets either is a facet of D, or the oracle,
// asked for the region's farthest point along the facet's outward normal, returns a vertex of D beyond
// it. So: hull the vertices found (at first the oracle's answers along the axes and a few more
// directions), ask the oracle beyond every facet of the hull, add what lies beyond, and hull again,
// until no facet yields a vertex. The last hull is D, not an approximation of it: every facet has been
// checked against the whole region. "Beyond" means farther than a tolerance relative to the cloud's
// radius, so that the rounding of the vertex sums does not count.
//
// A region that spans fewer than d dimensions (collinear or coplanar data, a region of one point) is
// built inside its affine hull, found first: directions across the span of the vertices found are
// asked until the region is flat along all of them.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/region/engine_region.h"

namespace kelvani {

struct RegionFacet {
    // Indices into the region's vertices. In three dimensions a cycle around the facet's boundary,
    // counter-clockwise seen from outside; in two dimensions the edge's ends in counter-clockwise order
    // round the polygon; otherwise ascending.
    std::vector<int> vertices;
    // The hyperplane normal . a + term = 0, with normal . a + term <= 0 on D and the normal of unit
    // length. For a region flat in some directions the normal lies in the directions it spans.
    std::vector<double> normal;
    double term = 0.0;
};

struct ExactRegionShape {
    int dimension = 0;
    // The dimension of D's affine hull: d for a full region, less for flat data.
    int affine_dimension = 0;
    // The vertices, point after point (d coordinates each), in lexicographic order.
    std::vector<double> vertices;
    std::vector<RegionFacet> facets;
    int oracle_calls = 0;
    // False when the build stopped at the vertex limit: then the shape is the hull of the vertices found
    // before it, inside D (its vertices are vertices of D, its facets not all facets of D).
    bool complete = true;

    int vertex_count() const { return dimension > 0 ? static_cast<int>(vertices.size() / dimension) : 0; }
};

// D of `region`, in the data's units. As soon as more than `max_vertices` vertices are found the build
// stops with the hull it has (`complete` false; no vertices when it had none). Throws SolveError
// when the hull cannot be built.
ExactRegionShape BuildExactRegion(EngineRegion& region, std::size_t max_vertices);

}  // namespace kelvani
