// The inverse of a square matrix by LU with partial pivoting, written out column by column so that a
// solve's limits are polled between columns: a master problem of thousands of rows takes seconds to
// factorise, and a time limit or a cancel must not wait for it.
#pragma once

#include <vector>

#include "engine/common/solve_limits.h"

namespace kelvani {

// The inverse of the rows x rows matrix `matrix` (column after column) into `inverse` (the same
// layout); false, with `inverse` unspecified, when the smallest pivot is at most `tolerance` times the
// largest entry of the factors (or 1, if larger). The pivot of each column is its entry of largest
// magnitude, the first of equal ones. Polls `limits` (when given) before every column.
bool PolledInverse(std::vector<double> matrix, int rows, double tolerance, std::vector<double>& inverse,
                   const SolveLimits* limits);

}  // namespace kelvani
