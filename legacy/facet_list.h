// Kept facets as the exported records hold them.
#pragma once

#include <list>
#include <vector>

#include "engine/region/facet_record.h"
#include "kelvani/legacy/facet.h"

namespace kelvani {

// The facets as exported Facets of d dimensions: normal and term in single precision, and the corners
// with non_triangular set when a facet has other than three. Their orderings and blocks stay empty.
std::list<Facet> FacetList(const std::vector<FacetRecord>& facets, int d);

}  // namespace kelvani
