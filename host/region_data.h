// The exact region of a cloud as the loaded library gives it (kelvani_region), held by the host: built
// once for each alpha and used for the printed counts, the JSON and OFF files and the pictures.
#pragma once

#include <string>
#include <vector>

#include "host/cloud_data.h"
#include "host/library.h"

namespace kelvani::host {

struct RegionFacetData {
    // Indices into the region's vertices, as kelvani_region orders them (a cycle counter-clockwise
    // seen from outside for d = 3, the edge's ends counter-clockwise for d = 2).
    std::vector<int> vertices;
    std::vector<double> normal;  // unit, outward
    double h = 0.0;              // normal . a + h = 0 on the facet, <= 0 on the region
};

struct RegionData {
    double alpha = 0.0;
    int dimension = 0;
    int affine_dimension = 0;
    int oracle_calls = 0;
    // False when the build stopped at the vertex limit: then the vertices are the first ones found and
    // the facets those of their hull, inside the region; `warning` says so, with the limit.
    bool complete = true;
    std::string warning;
    std::vector<double> vertices;  // vertex after vertex, d coordinates each
    std::vector<RegionFacetData> facets;

    int vertex_count() const { return dimension > 0 ? static_cast<int>(vertices.size() / static_cast<std::size_t>(dimension)) : 0; }
    const double* vertex(int v) const { return &vertices[static_cast<std::size_t>(v) * static_cast<std::size_t>(dimension)]; }
};

// The region of `cloud` for `kind` and `alpha`, at most `max_vertices` vertices (the library's default
// for 0). Throws kelvani::Error with the library's message when the region cannot be built.
RegionData BuildRegion(const Library& library, const Cloud& cloud, const std::string& kind, double alpha,
                       int max_vertices);

// One line for a region: "alpha 0.1      312 vertices, 620 facets (934 oracle calls)", with the flat
// span and the partial hull said.
std::string RegionCounts(const RegionData& region);

// The regions of one cloud as a JSON document: the cloud's size and the kind, then for each region its
// alpha, whether it is complete (and the warning when not), its counts, its vertices and its facets
// (vertex indices, unit outward normal, offset h with normal . a + h <= 0 on the region).
std::string RegionsJson(const Cloud& cloud, const std::string& kind, const std::vector<RegionData>& regions);

// The region as an OFF file (d = 2 or 3): its vertices (z = 0 for d = 2) and its faces, each a cycle
// counter-clockwise seen from outside: the facets of a solid region, the one polygon of a flat one,
// none for a segment or a point. Throws kelvani::Error for other dimensions.
std::string RegionOff(const RegionData& region);

}  // namespace kelvani::host
