// The grid's LP peer as a competent user writes it: GLPK on the dual over the region's vertices by
// column generation, the same master, warm start, phases and tolerances as the judge
// (tests/support/lp_oracle.h), with a pricing step that does only the work it needs. The points lie in
// one flat array, read in place (the normalisation by the cloud's radius is applied to each pricing's
// answer, not to a copy of the points); the weights are sorted once a solve; the projections' buffer is
// made once a solve and reused; and each pricing selects the ranks that carry weight (nth_element) and
// sorts only those.
#pragma once

#include <vector>

#include "support/lp_oracle.h"

namespace kelvani::bench {

struct FlatLpProblem {
    int dimension = 0;
    std::vector<double> objective;  // c, dimension entries
    double rhs = 0.0;               // b
    std::vector<double> points;     // n points of dimension coordinates, one after another
    std::vector<double> weights;    // one per point, in any order
};

// The judge's problem with its points in one array.
FlatLpProblem Flattened(const testsupport::LpProblem& problem);

// The judge's answer (status, value, x) by the same column generation; throws std::runtime_error as it
// does.
testsupport::LpAnswer SolveByFairColumnGeneration(const FlatLpProblem& problem);

}  // namespace kelvani::bench
