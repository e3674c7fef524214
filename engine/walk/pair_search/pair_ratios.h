// The turn ratios of critical pairs, a chunk of pairs at a time: the arithmetic of a rotation step's
// scan, kept apart from the selection that reads it.
#pragma once

#include <optional>

#include "engine/walk/pair_search/critical_pair_order.h"

namespace kelvani {

// For each of the `count` pairs, with D := x[perm[second]] - x[perm[first]] in S:
//   ratios[i] := -(normal . D) / (D . rotation), each dot product summed from index 0 upward;
//   orthogonal[i] := the pair stops the turn at exactly a right angle: D . rotation is zero and
//                    normal . D is neither zero nor NaN, or the ratio is +infinity.
// Pairs with both positions in `excluded` get a NaN ratio and false, which no selection takes. The
// results are those of rating one pair at a time, bit for bit; for d up to 6 the dimension is fixed
// at compile time and several pairs are rated at once, one to a lane of an SSE register.
// `rows[i]` holds the d coordinates of data point i (WalkCloud::rows()).
template <typename S>
void RateCriticalPairs(int d, const S* const* rows, const S* normal, const S* rotation, const int* permutation,
                       const CriticalPair* pairs, int count, const std::optional<PositionRange>& excluded, S* ratios,
                       bool* orthogonal);

}  // namespace kelvani
