// The corners of facets of a three-dimensional region, in boundary order.
#pragma once

#include <list>

#include "kelvani/legacy/facet.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani {

// Gives every facet of `facets` (facets of `engine`'s region) its corners in boundary order; nothing
// unless the engine is three-dimensional.
void AddCorners3d(const ProcessAg& engine, std::list<Facet>& facets);

}  // namespace kelvani
