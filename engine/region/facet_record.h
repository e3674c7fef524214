// A facet of the region as a plain value, for pictures and the 3-D files: its hyperplane and, where
// they were asked for, its corners.
#pragma once

#include <vector>

namespace kelvani {

struct FacetRecord {
    std::vector<double> normal;   // unit, outward
    double h = 0.0;               // normal . a + h = 0 on the facet, <= 0 on D
    std::vector<double> corners;  // corner_count * d, row-major, boundary order; empty if none
};

}  // namespace kelvani
