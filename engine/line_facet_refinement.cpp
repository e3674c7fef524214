#include "engine/line_facet_refinement.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <tbb/parallel_for.h>

#include "engine/candidates.h"
#include "engine/face_point.h"
#include "engine/walk_cloud.h"
#include "kelvani/error.h"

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

// The neighbours of one facet, each with its distance (or the error that computing it raised), as the
// two candidate passes build them (with and without the split block's critical vectors), and the error
// that ended a pass early.
struct Expansion {
    struct Neighbour {
        Facet facet;
        double distance = 0.0;
        std::exception_ptr distance_error;
    };
    struct Pass {
        std::vector<Neighbour> neighbours;
        std::exception_ptr error;
    };
    Pass passes[2];
};

constexpr SplitBlockVectors kPassVectors[2] = {SplitBlockVectors::kIncluded, SplitBlockVectors::kExcluded};

// Builds the neighbours of `facet` and their distances. A neighbour whose normal came earlier in the
// expansion is left out: the search passes over it at its turn. So the second pass builds only the
// splits whose neighbour can differ from the first pass's.
Expansion Expand(const WalkCloud<float>& cloud, const WeightedCloud& region, const Facet& facet,
                 const std::vector<double>& c) {
    Expansion expansion;
    std::set<std::vector<float>> normals;
    IncludedPassMemo memo;
    for (int pass = 0; pass < 2; ++pass) {
        Expansion::Pass& built = expansion.passes[pass];
        try {
            ForEachCandidate(cloud, facet, kPassVectors[pass], [&](Facet& candidate) {
                if (!normals.insert(candidate.normal.coordinates).second) return;
                Expansion::Neighbour neighbour;
                neighbour.facet = std::move(candidate);
                built.neighbours.push_back(std::move(neighbour));
            }, &memo);
        } catch (const Error&) {
            built.error = std::current_exception();
        }
        // Each neighbour's distance on its own, side by side on large clouds.
        const auto measure = [&](std::size_t i) {
            Expansion::Neighbour& neighbour = built.neighbours[i];
            try {
                neighbour.distance = Distance(RayOnFace(region, neighbour.facet, c), region);
            } catch (const Error&) {
                neighbour.distance_error = std::current_exception();
            }
        };
        if (cloud.point_count() >= kParallelCandidatePoints) {
            tbb::parallel_for(std::size_t{0}, built.neighbours.size(), measure);
        } else {
            for (std::size_t i = 0; i < built.neighbours.size(); ++i) measure(i);
        }
        if (built.error) break;
    }
    return expansion;
}

}  // namespace

std::optional<Facet> RefineToLineFacet(const WalkCloud<float>& cloud, const WeightedCloud& region, Facet facet,
                                       const std::vector<double>& c) {
    const ProcessAg& engine = cloud.engine();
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

    // Facets are expanded one at a time, in the search's order; on large clouds the candidates and
    // distances of each are built side by side. (Expanding the next facets ahead of their turn as well
    // wastes most of that work, since new neighbours keep coming in front of them.)
    const int bound = ExpansionBound(engine);
    for (int expanded = 0; !open.empty() && expanded < bound; ++expanded) {
        const Expansion expansion = Expand(cloud, region, open.begin()->facet, c);
        open.erase(open.begin());
        // Only as many open facets as expansions remain can still be expanded: one that falls behind
        // that many never comes forward again, since later facets only join in front of it. Dropping
        // it keeps each facet's n-entry permutation from piling up.
        const auto remaining = static_cast<std::size_t>(bound - expanded - 1);
        std::optional<Facet> found;
        for (const Expansion::Pass& pass : expansion.passes) {
            for (const Expansion::Neighbour& neighbour : pass.neighbours) {
                const Facet& candidate = neighbour.facet;
                if (found || !normals.insert(candidate.normal.coordinates).second) continue;
                if (neighbour.distance_error) std::rethrow_exception(neighbour.distance_error);
                const double distance = neighbour.distance;
                if (distance < 0.0) continue;
                const std::size_t order = seen++;
                if (distance == 0.0) {
                    found = candidate;
                    continue;
                }
                if (open.size() >= remaining && (remaining == 0 || !(Open{distance, order, {}} < *open.rbegin()))) {
                    continue;
                }
                open.insert(Open{distance, order, candidate});
                if (open.size() > remaining) open.erase(std::prev(open.end()));
            }
            if (pass.error) std::rethrow_exception(pass.error);
            if (found) return found;
        }
    }
    return std::nullopt;
}

}  // namespace kelvani
