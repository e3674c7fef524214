#include "engine/line_facet_refinement.h"

#include <utility>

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

// A few steps beyond the dimension: each step crosses one ridge, and the point lies near the ridges of
// the facet the walk stopped on.
int StepBound(const ProcessAg& engine) { return 4 * engine.dimension + 16; }

}  // namespace

std::optional<Facet> RefineToLineFacet(const ProcessAg& engine, const WeightedCloud& region, Facet facet,
                                       const std::vector<double>& c) {
    FaceFit fit = RayOnFace(region, facet, c);
    double distance = Distance(fit, region);
    if (distance < 0.0) return std::nullopt;
    for (int step = 0; distance > 0.0 && step < StepBound(engine); ++step) {
        std::optional<Facet> closest;
        double closest_distance = distance;
        for (SplitBlockVectors vectors : {SplitBlockVectors::kIncluded, SplitBlockVectors::kExcluded}) {
            ForEachCandidate(engine, facet, vectors, [&](const Facet& candidate) {
                const double candidate_distance = Distance(RayOnFace(region, candidate, c), region);
                if (candidate_distance >= 0.0 && candidate_distance < closest_distance) {
                    closest_distance = candidate_distance;
                    closest = candidate;
                }
            });
            if (closest_distance == 0.0) break;
        }
        if (!closest) return std::nullopt;
        facet = std::move(*closest);
        distance = closest_distance;
    }
    if (distance > 0.0) return std::nullopt;
    return facet;
}

}  // namespace kelvani
