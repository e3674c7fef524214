// A start direction for the double-precision walk: the normal of the facet where the line {t * c}
// enters the region, found from the region's support function without walking.
//
// For every direction w with c . w < 0 the half-space { a : a . w <= H(w) }, H(w) = max over D of a . w,
// holds the region, and the line point t * c lies in it exactly when t >= H(w) / (c . w). On the plane
// of directions with c . w = -|c| the bound is -H(w) / |c|, so the entry t is -min H(w) / |c| and the
// entry facet's normal is the minimising w. H is convex (a maximum of linear functions) and one sort of
// the projections gives it and a subgradient (the maximising vertex), so the central-cut ellipsoid method
// on that plane finds the minimiser to any accuracy in a number of sorts that grows only with d.
#pragma once

#include <optional>
#include <vector>

#include "engine/walk_cloud.h"

namespace kelvani {

// The direction -c/|c| + v (v orthogonal to c) that minimises H over the plane, to within a relative
// 1e-12 of the search radius; none when the minimum lies on the search's boundary (the line misses the
// region, or passes it nearly parallel to a facet), when c is zero, or in one dimension.
std::optional<std::vector<double>> LineEntryNormal(const WalkCloud<double>& cloud, const std::vector<double>& c);

// The indices 0 ... size-1 by increasing projection, as std::sort of the indices by projection leaves
// them. Distinct, non-NaN projections have a unique order, however it is reached: from `guess` (a
// permutation of the indices, such as the order of a nearby direction) when that is nearly in order,
// and side by side for large arrays.
std::vector<int> ByProjection(const std::vector<double>& projection, std::vector<int> guess = {});

}  // namespace kelvani
