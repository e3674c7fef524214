// The permutohedron of a weight vector w: the convex hull of all orderings of w, which by Rado's theorem
// is the set of vectors majorised by w (equal sums, and every partial sum of the largest entries at most
// the same partial sum of w's).
#pragma once

#include <vector>

namespace kelvani {

// How far `lambda` is from being majorised by `weights`: the largest excess of a partial sum of lambda
// sorted descending over the same partial sum of the weights, and the difference of the two totals.
// 0 when lambda is majorised; NaN entries give NaN.
double MajorisationExcess(std::vector<double> lambda, std::vector<double> weights);

// The point of the permutohedron of `weights` nearest to `y` (Euclidean). With y and w sorted
// descending it is y - v, where v is the non-increasing sequence nearest to y - w (isotonic regression,
// by pooling adjacent violators), and it keeps the order of y.
std::vector<double> ProjectOntoPermutohedron(const std::vector<double>& y, std::vector<double> weights);

}  // namespace kelvani
