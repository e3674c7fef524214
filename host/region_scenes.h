// Scenes drawn from the exact region (kelvani_region) and the in-memory solve of the loaded library:
// the nested regions of one cloud for several alphas, and a solve's region with its answer.
#pragma once

#include <string>
#include <vector>

#include "host/cloud_data.h"
#include "host/library.h"
#include "host/scene.h"

namespace kelvani::host {

// Vertices past which a solve's picture shows no whole region (the exact region is not built further):
// a polygon of many vertices draws quickly, a polytope of many facets does not.
inline int PictureVertexLimit(int d) { return d == 2 ? 50000 : 5000; }

// The regions of `cloud` (d = 2 or 3) for `kind` and each of `alphas`, outermost first. Throws
// kelvani::Error with the library's message when a region cannot be built.
Scene NestedRegionsScene(const Library& library, const Cloud& cloud, const std::string& kind,
                         const std::vector<double>& alphas, int max_vertices);

// The region of the problem (d = 2 or 3) with the solve's answer: the facet the ray hits highlighted
// and the hit point, the witness direction of an unlimited solve, the origin inside for "No
// solution". Past PictureVertexLimit(d) vertices, the hull of the vertices found until then (inside the
// region) and the exact facets around the answer (d = 3) or the line of the facet the ray hits
// (d = 2), and the legend says so. Throws kelvani::Error when the solve fails
// or its outcome is not the one `report` gives.
Scene SolveScene(const Library& library, const ProblemData& problem, const Report& report);

// Writes the scene's page to `html` and its picture to `svg`, each unless its path is empty. Throws
// kelvani::Error when a file cannot be written.
void WriteScene(const Scene& scene, const std::string& html, const std::string& svg);

}  // namespace kelvani::host
