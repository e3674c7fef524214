// A point's projection on the oracle's direction, with the point's index and room for a sort key: the
// record every ordering of the projections moves.
#pragma once

#include <cstdint>

namespace kelvani {

struct RankedProjection {
    double projection;
    std::uint32_t index;
    // An integer that never decreases with the projection (the radix order's key); 0 elsewhere.
    std::uint32_t key;
};

// The oracle's strict total order: by projection, then by point index.
inline bool Before(const RankedProjection& a, const RankedProjection& b) {
    return a.projection < b.projection || (a.projection == b.projection && a.index < b.index);
}

// That order as the comparison of the standard sorts and selections (a type of its own, so that they
// inline it).
struct ProjectionOrder {
    bool operator()(const RankedProjection& a, const RankedProjection& b) const { return Before(a, b); }
};

}  // namespace kelvani
