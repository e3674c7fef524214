// The full order of the projections by a least-significant-digit radix sort of integer keys that
// follow the projections, for regions whose weights change at almost every rank (ECH, ECH*), where
// every rank needs its place.
//
// The key is the projection's place on a grid of 2^B equal steps over [low, high], with B a little
// more than log2 n, so few points share a key. The radix passes are stable and start from index
// order, so points of one key come out by index; a last pass sorts each run of equal keys by
// projection, then index. The result is the one strict order (projection, index), whatever the
// number of threads: each pass works in fixed chunks whose places are counted before any is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/region/ranked_projection.h"

namespace kelvani {

// Orders the n records of `records` (in index order, their projections within [low, high]) so that
// the first k are the k smallest by (projection, index), in that order. `scratch` has room for n
// records; `counts` is reused between calls. Returns where the order ended: records or scratch.
RankedProjection* RadixOrder(RankedProjection* records, RankedProjection* scratch, std::size_t n,
                             std::size_t k, double low, double high, bool side_by_side,
                             std::vector<std::uint32_t>& counts);

}  // namespace kelvani
