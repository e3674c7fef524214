// The convex weights (and ray parameter) of an answer's combination solved afresh on its vertices, to
// the rounding of the data. The master problem leaves them as accurate as its basis is conditioned,
// which on thin regions is short of what a certificate at the rounding limit asks; a least-squares
// solve of the d + 1 equations sum_k mu_k v_k = t c, sum_k mu_k = 1 on the same vertices, refined
// twice with residuals summed in twice the precision, gives them to the last bits. A vertex whose
// weight comes out negative is dropped and the rest solved again.
#pragma once

#include <vector>

#include "engine/exact/exact_solve.h"

namespace kelvani {

// For an optimum (t free) or no solution (t = 0) with vertices; leaves any other answer as it is.
void PolishCombination(ExactAnswer& answer, const std::vector<double>& c);

}  // namespace kelvani
