// About how many bytes the walk's engine and its points take, for the claims on a solve's memory limit.
#pragma once

#include <cstddef>

#include "engine/common/solve_limits.h"
#include "kelvani/legacy/point.h"

namespace kelvani {

// The allocator's own bookkeeping beside every block.
inline constexpr std::size_t kBlockOverhead = 16;

// One Point of d coordinates: the object and its block of coordinates.
inline std::size_t PointBytes(std::size_t d) { return sizeof(Point) + d * sizeof(float) + kBlockOverhead; }

// The engine of n points of d coordinates while it is built and walked: its points twice (the sort
// moves them into a second list), the sort's keys and order, the weights, and the walk's table of
// rows and weighted positions.
inline std::size_t EngineBytes(std::size_t n, std::size_t d) {
    return BytesOf(n, 2 * sizeof(Point) + d * sizeof(float) + kBlockOverhead + 8 + sizeof(int) + sizeof(float) +
                          sizeof(const float*) + sizeof(int));
}

}  // namespace kelvani
