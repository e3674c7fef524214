#include "engine/line_facet_refinement.h"

#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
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

    // Best first: always expand the facet whose plane the line meets closest to the facet itself; of
    // equal distances the one seen first. Facets seen are numbered in the order they are met.
    struct Open {
        double distance;
        std::size_t order;
        Facet facet;
        bool operator<(const Open& other) const {
            return distance != other.distance ? distance < other.distance : order < other.order;
        }
    };
    std::set<std::vector<float>> normals{facet.normal.coordinates};
    std::set<Open> open;
    std::size_t seen = 0;
    open.insert(Open{start_distance, seen++, std::move(facet)});
    const int bound = ExpansionBound(engine);
    for (int expanded = 0; !open.empty() && expanded < bound; ++expanded) {
        const Facet expanding = std::move(open.extract(open.begin()).value().facet);
        // Only as many open facets as expansions remain can still be expanded: one that falls behind
        // that many never comes forward again, since later facets only join in front of it. Dropping
        // it keeps each facet's n-entry permutation from piling up.
        const auto remaining = static_cast<std::size_t>(bound - expanded - 1);
        std::optional<Facet> found;
        for (SplitBlockVectors vectors : {SplitBlockVectors::kIncluded, SplitBlockVectors::kExcluded}) {
            ForEachCandidate(engine, expanding, vectors, [&](const Facet& candidate) {
                if (found || !normals.insert(candidate.normal.coordinates).second) return;
                const double distance = Distance(RayOnFace(region, candidate, c), region);
                if (distance < 0.0) return;
                const std::size_t order = seen++;
                if (distance == 0.0) {
                    found = candidate;
                    return;
                }
                if (open.size() >= remaining && (remaining == 0 || !(Open{distance, order, {}} < *open.rbegin()))) {
                    return;
                }
                open.insert(Open{distance, order, candidate});
                if (open.size() > remaining) open.erase(std::prev(open.end()));
            });
            if (found) return found;
        }
    }
    return std::nullopt;
}

}  // namespace kelvani
