// The last stretch to the facet that holds the line's point, when a walk stopped one ridge short.
//
// Walks stop on a neighbour of the right facet when their ray parameters tie in single precision: the
// line then crosses the stopped facet's plane just outside the facet. The point where it crosses tells
// how far outside it lies; searching the neighbours nearest first finds the facet that holds it.
#pragma once

#include <optional>
#include <vector>

#include "engine/walk_cloud.h"
#include "engine/weighted_cloud.h"
#include "kelvani/facet.h"
#include "kelvani/process_ag.h"

namespace kelvani {

// From `facet`, searches across ridges of the engine's data in `cloud`, nearest first, for the facet that
// holds the point where the line {t * c} meets its plane. Returns that facet, or none when the search
// runs out of nearby facets. Searches may share a cloud, and with it its workspace, side by side.
std::optional<Facet> RefineToLineFacet(const WalkCloud<float>& cloud, const WeightedCloud& region, Facet facet,
                                       const std::vector<double>& c);

}  // namespace kelvani
