// The last stretch to the facet that holds the line's point, when a walk stopped one ridge short.
//
// Walks stop on a neighbour of the right facet when their ray parameters tie in single precision: the
// line then crosses the stopped facet's plane just outside the facet. The point where it crosses tells
// how far outside it lies, and across which ridge; moving to the neighbour across it shrinks that
// distance until a facet holds the point.
#pragma once

#include <optional>
#include <vector>

#include "engine/weighted_cloud.h"
#include "kelvani/facet.h"
#include "kelvani/process_ag.h"

namespace kelvani {

// From `facet`, moves across ridges to neighbours that the line {t * c} meets closer to (or inside)
// them, until a facet holds the line's point. Returns that facet, or none when no neighbour comes
// closer.
std::optional<Facet> RefineToLineFacet(const ProcessAg& engine, const WeightedCloud& region, Facet facet,
                                       const std::vector<double>& c);

}  // namespace kelvani
