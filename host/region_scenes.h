// Scenes drawn from the exact region (kelvani_region) of the loaded library: the nested regions of one
// cloud for several alphas, and a solve's region with the solve's answer drawn in it.
#pragma once

#include <string>
#include <vector>

#include "host/cloud_data.h"
#include "host/library.h"
#include "host/region_data.h"
#include "host/scene.h"

namespace kelvani::host {

// Vertices past which a picture shows no whole region (the exact region is not built further): a
// polygon of many vertices draws quickly, a polytope of many facets does not, and each vertex costs
// about d + 1 calls of the oracle, a pass over the n points each; so fewer for large clouds.
int PictureVertexLimit(int d, int n);

// The regions of `cloud` (d = 2 or 3), outermost first whatever their order, as `kind` and their
// alphas give them.
Scene NestedRegionsScene(const Cloud& cloud, const std::string& kind, std::vector<RegionData> regions);

// A facet of the region around a solve's answer, with its corners in boundary order.
struct AnswerFacet {
    std::vector<double> normal;  // unit, outward
    double h = 0.0;              // normal . a + h = 0 on it
    std::vector<double> corners;  // d entries a corner
};

// What a solve answered, as its picture needs it: the outcome and, by outcome, the optimal x and c.x,
// the facet the ray enters through and the facets round it (the deciding one last), or the direction
// that shows a problem unlimited.
struct SolveAnswer {
    Outcome outcome = Outcome::kError;
    std::vector<double> x;
    double objective_value = 0.0;
    // The deciding facet, normal . a + h = 0: the ray meets it at t c with t = -h / (normal . c).
    std::vector<double> normal;
    double h = 0.0;
    std::vector<AnswerFacet> facets;
    // kUnlimited: a direction y with c . y < 0 and a . y > 0 on the region; empty when none is known.
    std::vector<double> witness;
    // "exact" or "walk", when known.
    std::string method;
};

// The region of the problem (d = 2 or 3) with `answer` drawn in it: the facet the ray enters through
// outlined and the entry point, the witness direction of an unlimited solve, the origin inside for "No
// solution"; the legend's outcome, x and c.x are the answer's own. Past PictureVertexLimit(d, n)
// vertices the hull of the vertices found until then (inside the region) and the answer's facets,
// which the legend says. Throws kelvani::Error when the answer is an error or the region cannot be
// built.
Scene SolveScene(const Library& library, const ProblemData& problem, const SolveAnswer& answer);

// The answer in a result the library filled (its facets as kept). Throws kelvani::Error when the
// result is an error.
SolveAnswer AnswerOf(const kelvani_result& result, int d);

// The numbers of a problem file the library read, as a picture takes them.
ProblemData ProblemDataOf(const kelvani_problem_file& read);

// The answer of the library's in-memory solve of `problem` (alpha and every number taken as doubles),
// with its facets and corners and, for an unlimited solve, its direction. Throws kelvani::Error when the
// solve fails.
SolveAnswer SolveInMemory(const Library& library, const ProblemData& problem);

// The picture of the problem file a report was written for: read by the library's reader and solved
// again as the file entry solves it (alpha in single precision), and refused (a kelvani::Error) when
// that solve's outcome is not the one `report` gives: `kelvani view` of a folder, where the solve that
// wrote the report is over.
Scene SolveScene(const Library& library, const std::string& problem_file, const Report& report);

// The same for a problem held in memory, solved by the in-memory entry.
Scene SolveScene(const Library& library, const ProblemData& problem, const Report& report);

// Writes the scene's page to `html` and its picture to `svg`, each unless its path is empty. Throws
// kelvani::Error when a file cannot be written.
void WriteScene(const Scene& scene, const std::string& html, const std::string& svg);

}  // namespace kelvani::host
