// The first selection pass of a rotation step without visiting every critical pair: the pair whose
// ratio is the smallest inside the pass's window, found in about O(m log m) for neighbouring groups of
// m positions in all. The result is exactly the one a scan of every pair gives: the same pair, the same
// ratio bits, and of equal ratios the pair that comes first in visiting order.
//
// How: the ratio of a pair depends on the pair only through the points' projections on the normal and
// on the rotation direction, so a bisection over those projections (in double precision) finds a bound
// close to the smallest ratio. Then every pair whose ratio in the scalar S could, within a rigorous
// bound of the rounding error, lie at or below that bound is listed by a dominance query over sorted
// per-point keys, and exactly those pairs are evaluated with the scan's own arithmetic. Data that
// defeat the bounds (non-finite or huge values) or lists that grow too long fall back to the scan.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/walk/pair_search/critical_pair_order.h"
#include "engine/walk/pair_search/pair_search_buffers.h"

namespace kelvani {

// The ratio arithmetic of one rotation step in the scalar S of the data coordinates. For the pair of
// positions (first, second): difference[j] := x[second][j] - x[first][j], ratio :=
// -(normal . difference) / (difference . rotation), each dot product summed in S from index 0 upward.
// The first pass takes the smallest ratio with low < ratio < high.
template <typename S>
struct TurnGeometry {
    int dimension;
    const S* normal;
    const S* rotation;
    const S* const* rows;    // rows[i]: the coordinates of data point i
    const int* permutation;  // the data index of the point at each position
    S low;
    S high;
    // Arrays to fill, kept from step to step by the caller; null for arrays of the search's own.
    PairSearchBuffers* buffers = nullptr;
};

// A critical pair with its ratio.
template <typename S>
struct RatedPair {
    CriticalPair pair;
    S ratio;
};

// Whether some neighbouring groups hold enough pairs, with enough positions on both sides, for
// FirstPassCriticalPair to beat a scan.
bool HasLargeGroupPair(const std::vector<PositionGroup>& groups);

// The first-pass choice over all critical pairs of `groups` (pairs with both positions in `excluded`
// take no part): the smallest ratio in the window, of equal ratios the first pair in visiting order;
// std::nullopt when no pair qualifies. Large group pairs are searched, small ones scanned.
template <typename S>
std::optional<RatedPair<S>> FirstPassCriticalPair(const TurnGeometry<S>& geometry,
                                                  const std::vector<PositionGroup>& groups,
                                                  const std::optional<PositionRange>& excluded);

// The first-pass choice among the pairs of one pair of neighbouring groups by the search, whatever
// their sizes (data that its rounding bound cannot cover are scanned).
template <typename S>
std::optional<RatedPair<S>> SearchFirstPassPair(const TurnGeometry<S>& geometry, const PositionGroup& earlier,
                                                const PositionGroup& later,
                                                const std::optional<PositionRange>& excluded);

// The same choice by visiting every pair of the two groups in order: the reference of the search.
template <typename S>
std::optional<RatedPair<S>> ScanFirstPassPair(const TurnGeometry<S>& geometry, const PositionGroup& earlier,
                                              const PositionGroup& later,
                                              const std::optional<PositionRange>& excluded);

}  // namespace kelvani
