// A facet of a region as plain numbers: the hyperplane u . a + h = 0 with outward unit normal u, and
// the facet's corners one after another, each as its d coordinates (in boundary order for d = 3).
#pragma once

#include <vector>

namespace kelvani {

struct FacetRecord { std::vector<double> normal; double h = 0.0; std::vector<double> corners; };

}  // namespace kelvani
