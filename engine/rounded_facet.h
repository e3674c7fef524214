// Facets of the double-precision walk handed to the single-precision certificates and reports.
#pragma once

#include "engine/walk_types.h"
#include "kelvani/facet.h"
#include "kelvani/process_ag.h"

namespace kelvani {

// The facet with its normal and member_h rounded to single precision.
Facet Rounded(const DoubleFacet& facet);
// A facet's normal alone, rounded as Rounded rounds it.
Vector RoundedNormal(const DoubleVector& normal);

// The facet with its normal rounded and member_h recomputed for the rounded normal on the engine's
// data: -(u . E) in double precision for the double-precision extreme point E, then rounded, so that
// the single-precision plane passes through the facet's own points as closely as it can.
Facet RoundedOnData(const ProcessAg& engine, const DoubleFacet& facet);

}  // namespace kelvani
