// When the region's passes over the points run side by side: below kSideBySidePoints points one
// thread is faster than handing out work (measured on the oracle's passes and the weights).
#pragma once

#include <algorithm>
#include <cstddef>

#include <tbb/parallel_for.h>

#include "engine/common/pass_limits.h"

namespace kelvani {

inline constexpr int kSideBySidePoints = 50000;

// [0, count) cut into chunks of `size` consecutive indices, the last one shorter. The passes split
// their work by these, never by the threads, so what each chunk computes is the same for any count of
// threads.
struct FixedChunks {
    std::size_t count;
    std::size_t size;
    std::size_t chunks() const { return (count + size - 1) / size; }
    std::size_t begin(std::size_t chunk) const { return chunk * size; }
    std::size_t end(std::size_t chunk) const { return std::min(count, (chunk + 1) * size); }
};

// The chunk size of a pass over `count` items: a power of two from `smallest` up to `largest`, the
// largest that still cuts the items into at least kLeastChunks chunks, so that clouds just past the
// side-by-side size give every thread work while large ones keep their chunks long. A function of the
// count alone, never of the threads.
inline constexpr std::size_t kLeastChunks = 32;
inline std::size_t ChunkSize(std::size_t count, std::size_t smallest, std::size_t largest) {
    std::size_t size = smallest;
    while (size < largest && 2 * size * kLeastChunks <= count) size *= 2;
    return size;
}

// Runs f(i) for every i in [0, count), side by side or one after the other; what each f(i) computes
// must not depend on the threads. Before each f(i) the limits of the solve that runs the pass are
// polled (engine/common/pass_limits.h): on the threads side by side too, so a stop ends the pass
// within a chunk of work.
template <typename F>
void ForEachIndex(std::size_t count, bool side_by_side, const F& f) {
    const SolveLimits* const limits = PassLimits::Current();
    if (side_by_side) {
        tbb::parallel_for(std::size_t{0}, count, [&](std::size_t i) {
            const PassLimits in_this_task(limits);
            if (limits != nullptr) limits->Poll();
            f(i);
        });
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            if (limits != nullptr) limits->Poll();
            f(i);
        }
    }
}

}  // namespace kelvani
