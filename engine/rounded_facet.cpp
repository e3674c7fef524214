/*
 * Narrows facets from double to single precision, leaving blocks and permutation unchanged. The
 * plane's offset is either rounded along with the normal or, when the engine's data are at hand,
 * recomputed to suit the normal already rounded.
 */
#include "engine/rounded_facet.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/face_operations.h"
#include "engine/walk_cloud.h"

namespace kelvani {

// The narrowed coordinates are not rescaled, so their length may be off by rounding.
Vector RoundedNormal(const DoubleVector& normal) {
    Vector rounded;
    rounded.dimension = normal.dimension;
    rounded.coordinates.assign(normal.coordinates.begin(), normal.coordinates.end());
    return rounded;
}

Facet Rounded(const DoubleFacet& facet) {
    kFace face;
    face.dimension = facet.dimension;
    face.k = facet.k;
    face.normal = RoundedNormal(facet.normal);
    face.block_starts = facet.block_starts;
    face.block_sizes = facet.block_sizes;
    face.permutation = facet.permutation;
    Facet rounded(std::move(face));
    rounded.member_h = static_cast<float>(facet.member_h);
    return rounded;
}

Facet RoundedOnData(const ProcessAg& engine, const DoubleFacet& facet) {
    Facet rounded = Rounded(facet);
    const std::vector<double> extreme = ExtremePoint(WalkCloud<double>(engine), facet.permutation);
    // The rounded normal is used here, since the offset must match the plane actually returned.
    double along = 0.0;
    for (std::size_t j = 0; j < extreme.size() && j < rounded.normal.coordinates.size(); ++j) {
        along += static_cast<double>(rounded.normal.coordinates[j]) * extreme[j];
    }
    rounded.member_h = static_cast<float>(-along);
    return rounded;
}

}  // namespace kelvani
