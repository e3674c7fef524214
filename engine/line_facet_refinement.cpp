#include "engine/line_facet_refinement.h"

#include <cstddef>
#include <functional>
#include <queue>
#include <set>
#include <utility>
#include <vector>

#include "engine/candidates.h"
#include "engine/face_point.h"

namespace kelvani {
namespace {

// How far outside the face the line's point lies: the excess over the block weights plus the distance
// from the face's affine hull in units of the cloud's radius; 0 on the face.
double Distance(const FaceFit& fit, const WeightedCloud& region) {
    if (fit.on_face) return 0.0;
    if (!fit.reason.empty() && fit.residual == 0.0 && fit.majorisation_excess == 0.0) return -1.0;  // unusable
    const double radius = region.radius() > 0.0 ? region.radius() : 1.0;
    return fit.majorisation_excess + fit.residual / radius;
}

// How many facets the search may expand: the point lies near the facet the walk stopped on, a few
// ridges away at most, but near it many facets can be tiny.
int ExpansionBound(const ProcessAg& engine) { return 16 * engine.dimension + 64; }

}  // namespace

std::optional<Facet> RefineToLineFacet(const ProcessAg& engine, const WeightedCloud& region, Facet facet,
                                       const std::vector<double>& c) {
    const double start_distance = Distance(RayOnFace(region, facet, c), region);
    if (start_distance < 0.0) return std::nullopt;
    if (start_distance == 0.0) return facet;

    // Best first: always expand the facet whose plane the line meets closest to the facet itself.
    using Entry = std::pair<double, std::size_t>;
    std::vector<Facet> seen{std::move(facet)};
    std::set<std::vector<float>> normals{seen.front().normal.coordinates};
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    open.push({start_distance, 0});
    for (int expanded = 0; !open.empty() && expanded < ExpansionBound(engine); ++expanded) {
        const Facet expanding = seen[open.top().second];  // a copy: `seen` grows below
        open.pop();
        std::optional<std::size_t> found;
        for (SplitBlockVectors vectors : {SplitBlockVectors::kIncluded, SplitBlockVectors::kExcluded}) {
            ForEachCandidate(engine, expanding, vectors, [&](const Facet& candidate) {
                if (found || !normals.insert(candidate.normal.coordinates).second) return;
                const double distance = Distance(RayOnFace(region, candidate, c), region);
                if (distance < 0.0) return;
                seen.push_back(candidate);
                if (distance == 0.0) found = seen.size() - 1;
                open.push({distance, seen.size() - 1});
            });
            if (found) return std::move(seen[*found]);
        }
    }
    return std::nullopt;
}

}  // namespace kelvani
