// Least-significant-digit radix passes over keys on a grid of the projections' range, then a sort of
// each run of equal keys by (projection, index).

#include "engine/region/radix_order.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/region/side_by_side.h"

namespace kelvani {
namespace {

// Records per chunk of every pass; fixed, so each chunk's places do not depend on the threads.
constexpr std::size_t kRadixChunk = 16384;
// The widest digit of one pass: 2^11 places per chunk stay in the first-level cache.
constexpr int kMostDigitBits = 11;
// Runs of equal keys up to this length are put in order by insertion.
constexpr std::size_t kShortRun = 16;

// Grid steps: about four per point, so that a run of equal keys holds one or two points on smooth data.
int KeyBits(std::size_t n) {
    int bits = 0;
    while (bits < 30 && (std::size_t{1} << bits) < n) ++bits;
    return std::max(4, bits + 2);
}

void SortRun(RankedProjection* begin, RankedProjection* end) {
    if (static_cast<std::size_t>(end - begin) > kShortRun) {
        std::sort(begin, end, ProjectionOrder{});
        return;
    }
    for (RankedProjection* next = begin + 1; next < end; ++next) {
        const RankedProjection moving = *next;
        RankedProjection* place = next;
        for (; place > begin && Before(moving, place[-1]); --place) *place = place[-1];
        *place = moving;
    }
}

}  // namespace

RankedProjection* RadixOrder(RankedProjection* records, RankedProjection* scratch, std::size_t n,
                             std::size_t k, double low, double high, bool side_by_side,
                             std::vector<std::uint32_t>& counts) {
    const FixedChunks split{n, kRadixChunk};
    const std::size_t chunks = split.chunks();
    const int bits = KeyBits(n);
    const int passes = (bits + kMostDigitBits - 1) / kMostDigitBits;
    const int digit_bits = (bits + passes - 1) / passes;
    const std::size_t digits = std::size_t{1} << digit_bits;
    const double largest_key = std::ldexp(1.0, bits) - 1.0;
    // (p - low) * scale never decreases with p. A range too wide or too narrow for a finite scale puts
    // every point on key 0, and the run sort alone orders them.
    double scale = std::ldexp(1.0, bits) / (high - low);
    if (!(std::isfinite(scale) && scale > 0.0)) scale = 0.0;
    counts.resize(chunks * digits);
    std::vector<std::uint32_t> starts;

    RankedProjection* from = records;
    RankedProjection* to = scratch;
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = pass * digit_bits;
        const auto digit_of = [&](const RankedProjection& r) { return (r.key >> shift) & (digits - 1); };
        ForEachIndex(chunks, side_by_side, [&](std::size_t chunk) {
            const std::size_t begin = split.begin(chunk);
            const std::size_t end = split.end(chunk);
            std::uint32_t* count = &counts[chunk * digits];
            std::fill(count, count + digits, 0u);
            if (pass == 0) {
                for (std::size_t j = begin; j < end; ++j) {
                    const double step = (from[j].projection - low) * scale;
                    from[j].key = static_cast<std::uint32_t>(step < largest_key ? step : largest_key);
                }
            }
            for (std::size_t j = begin; j < end; ++j) ++count[digit_of(from[j])];
        });
        // Places digit by digit, and inside a digit chunk by chunk: the passes are stable. The counts
        // are read chunk by chunk, as they lie in memory.
        starts.assign(digits, 0u);
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            const std::uint32_t* count = &counts[chunk * digits];
            for (std::size_t digit = 0; digit < digits; ++digit) starts[digit] += count[digit];
        }
        std::uint32_t place = 0;
        for (std::uint32_t& start : starts) place += std::exchange(start, place);
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            std::uint32_t* count = &counts[chunk * digits];
            for (std::size_t digit = 0; digit < digits; ++digit) {
                const std::uint32_t here = count[digit];
                count[digit] = starts[digit];
                starts[digit] += here;
            }
        }
        ForEachIndex(chunks, side_by_side, [&](std::size_t chunk) {
            const std::size_t begin = split.begin(chunk);
            const std::size_t end = split.end(chunk);
            std::uint32_t* place_of = &counts[chunk * digits];
            for (std::size_t j = begin; j < end; ++j) to[place_of[digit_of(from[j])]++] = from[j];
        });
        std::swap(from, to);
    }

    // Each chunk sorts the runs of equal keys that start in it, up to the last run holding rank k - 1.
    ForEachIndex(chunks, side_by_side, [&](std::size_t chunk) {
        const std::size_t begin = split.begin(chunk);
        const std::size_t end = split.end(chunk);
        std::size_t start = begin;
        if (start > 0) {
            while (start < end && from[start].key == from[start - 1].key) ++start;
        }
        while (start < end && start < k) {
            std::size_t stop = start + 1;
            while (stop < n && from[stop].key == from[start].key) ++stop;
            if (stop - start > 1) SortRun(from + start, from + stop);
            start = stop;
        }
    });
    return from;
}

}  // namespace kelvani
