// The static point order along a given direction, without the process-wide stat_direction: what a
// solve uses, so that solves on different threads never share a direction.
#pragma once

#include <vector>

#include "kelvani/legacy/point.h"

namespace kelvani {

// The point's projection on `direction` over the first min(dimension of either) components, in single
// precision from index 0 up: the key of the static point order.
float StaticProjection(const Vector& direction, const Point& p);

// Sorts `data` in place by increasing projection on `direction` (over the first min(dimension of
// either) components), placing points whose projection is NaN after all others. Returns, for each
// position of the sorted data, the index the point had before the sort.
std::vector<int> SortAlong(std::vector<Point>& data, const Vector& direction);

}  // namespace kelvani
