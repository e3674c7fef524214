// A facet of the region as a plain value in double precision: its hyperplane and, where they are known,
// its corners.
#pragma once

#include <vector>

namespace kelvani {

struct FacetRecord {
    std::vector<double> normal;   // unit, outward
    double h = 0.0;               // normal . a + h = 0 on the facet, <= 0 on D
    std::vector<double> corners;  // corner_count * d, row-major, boundary order; empty if none
};

}  // namespace kelvani
