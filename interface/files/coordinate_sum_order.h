// The order in which the 3-D data file lists the points: the order the walk's engine leaves them in
// when it is built, by increasing sum of the coordinates in single precision, without building it.
#pragma once

#include <cstddef>
#include <vector>

namespace kelvani {

// The n points of d coordinates at `points`, one after another (each a float widened to double), as
// the indices of their order: increasing sum of the coordinates in single precision, summed from the
// first coordinate on, NaN sums after all others. Points of equal sums come in the order SortAlong
// (geometry/static_order.h) along (1, ..., 1) leaves them: the same sort on the same keys.
std::vector<int> CoordinateSumOrder(const double* points, std::size_t n, int d);

}  // namespace kelvani
