// The face of the region that a hyperplane of given normal supports, read off the data themselves.
//
// A walk's facet says which points it believes tie along its normal; with tied data (integer or
// axis-aligned clouds) it can name too few, and then its face is only part of the true facet. Sorting
// the points by their projection on the normal and taking every run of (nearly) equal projections as
// one block gives the whole face that the hyperplane touches. Any ordering with blocks describes a set
// of weighted means inside the region, so a point found on this face is a point of the region whatever
// the tolerance merged.
#pragma once

#include <optional>
#include <vector>

#include "engine/walk/weighted_cloud.h"
#include "kelvani/legacy/facet.h"

namespace kelvani {

// The face that the supporting hyperplane with outward normal `normal` touches: its ordering (points by
// ascending projection), its blocks (runs of projections within `tie_tolerance` times the cloud's
// radius of each other; a smaller tolerance when those runs are not coplanar, as chance near-ties of a
// large cloud are not), its normal (refined to the unit vector orthogonal to the face when the face
// spans d - 1 dimensions) and its member_h (minus the region's support in that normal).
Facet SupportingFace(const WeightedCloud& region, const std::vector<float>& normal, double tie_tolerance);

}  // namespace kelvani
