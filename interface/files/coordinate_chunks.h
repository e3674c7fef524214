// The data points' coordinates, the bulk of a problem file, parsed side by side: the text is cut into
// fixed chunks of bytes (a token belongs to the chunk it begins in), each chunk reads its tokens on
// its own, and the chunks are joined in file order. The values, and where the first token that is not
// one whole number lies, are those of a reading from the start, for any thread count.
#pragma once

#include <vector>

#include "engine/common/solve_limits.h"

namespace kelvani {

// A chunk's coordinates as read, in single precision.
struct ChunkRead {
    std::vector<float> values;
    long long line_ends = 0;      // in the blanks before `fault`, or in the whole chunk
    const char* fault = nullptr;  // where the first token not read whole begins
};

struct CoordinateRead {
    // The chunks that hold the first min(wanted, tokens read whole) coordinates, in file order (the
    // last may hold more); the text is no longer read once they are joined.
    std::vector<ChunkRead> chunks;
    long long count = 0;
    // Whether all `wanted` coordinates were read.
    bool complete = false;
    // Otherwise where reading must go on one field at a time: the first token that is not one whole
    // number, or the end of the text when it ran out first; and the line there.
    const char* resume = nullptr;
    long long line = 0;
};

// Reads up to `wanted` real tokens from `begin`, which is the start of a token or the end of the text
// at `end`, on line `line`. Polls `limits` between groups of chunks and claims the memory of the
// values from them first (SolveStopped).
CoordinateRead ReadCoordinates(const char* begin, const char* end, long long line, long long wanted,
                               SolveLimits& limits);

// The `read.count` coordinates one after another, each widened to double; the chunks are released.
// Claimed from `limits` first.
std::vector<double> JoinedCoordinates(CoordinateRead read, SolveLimits& limits);

}  // namespace kelvani
