// The coordinate sums as SortAlong projects a point on (1, ..., 1) (sum + 1 * x, in single precision,
// from index 0 upward; multiplying by 1 changes no float), sorted as SortAlong sorts them: std::sort
// over (key, index) pairs, so that even the order of equal sums, which std::sort does not fix, is the
// same. The key is the sum as a whole number in the same order (0 and -0 alike, every NaN the same,
// after all others), so that every comparison gives what SortAlong's comparison of the floats gives,
// at the cost of one integer comparison.
//
// std::sort is an introsort: it partitions about the median of three until the parts are 16 items
// or fewer (a part that needs more than 2 log2 n partitions is heap-sorted instead), then sorts by
// insertion. The parts of a partition are sorted independently of each other, and every item of a part
// is no greater than every item of the parts after it, so an insertion over the whole moves items only
// inside their parts. Large clouds are therefore sorted by the same partitions, the same fallback and
// the same insertions, each part on its own side by side: the very order std::sort gives.

#include "interface/files/coordinate_sum_order.h"

#include <tbb/task_group.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/region/side_by_side.h"

namespace kelvani {
namespace {

using Keyed = std::pair<std::int32_t, int>;

// A whole number that orders floats as SortAlong's comparison does.
std::int32_t OrderKey(float sum) {
    if (std::isnan(sum)) return std::numeric_limits<std::int32_t>::max();
    std::uint32_t bits = 0;
    std::memcpy(&bits, &sum, sizeof bits);
    const auto magnitude = static_cast<std::int32_t>(bits & 0x7fffffffu);  // at most that of infinity
    return (bits >> 31) != 0 ? -magnitude : magnitude;
}

bool Less(const Keyed& a, const Keyed& b) { return a.first < b.first; }

// Parts of at most this many items are left to the insertion.
constexpr std::ptrdiff_t kInsertionPart = 16;
// Parts of more than this many items are partitioned with their later part handed to another task.
constexpr std::ptrdiff_t kTaskPart = 1 << 12;

// The median of *a, *b and *c swapped into *first.
void MoveMedianToFirst(Keyed* first, Keyed* a, Keyed* b, Keyed* c) {
    if (Less(*a, *b)) {
        if (Less(*b, *c)) {
            std::iter_swap(first, b);
        } else if (Less(*a, *c)) {
            std::iter_swap(first, c);
        } else {
            std::iter_swap(first, a);
        }
    } else if (Less(*a, *c)) {
        std::iter_swap(first, a);
    } else if (Less(*b, *c)) {
        std::iter_swap(first, c);
    } else {
        std::iter_swap(first, b);
    }
}

// Partitions [first, last) about the median of its first, middle and last items (moved to the
// front): items before the cut are no greater than it, items from the cut on no less.
Keyed* PartitionAboutMedian(Keyed* first, Keyed* last) {
    MoveMedianToFirst(first, first + 1, first + (last - first) / 2, last - 1);
    const Keyed* pivot = first;
    Keyed* low = first + 1;
    Keyed* high = last;
    while (true) {
        while (Less(*low, *pivot)) ++low;
        --high;
        while (Less(*pivot, *high)) --high;
        if (!(low < high)) return low;
        std::iter_swap(low, high);
        ++low;
    }
}

// Each item moved down past the items greater than it.
void InsertionSort(Keyed* first, Keyed* last) {
    for (Keyed* item = first + 1; item < last; ++item) {
        const Keyed value = *item;
        Keyed* to = item;
        while (to > first && Less(value, to[-1])) {
            *to = to[-1];
            --to;
        }
        *to = value;
    }
}

// Partitions [first, last) down to parts of kInsertionPart items or fewer, `depth` partitions deep at
// most (then heap-sorts the part left), each later part sorted on its own; then sorts the first part
// by insertion.
void SortPart(Keyed* first, Keyed* last, int depth) {
    while (last - first > kInsertionPart) {
        if (depth == 0) {
            std::partial_sort(first, last, last, Less);
            return;
        }
        --depth;
        Keyed* const cut = PartitionAboutMedian(first, last);
        SortPart(cut, last, depth);
        last = cut;
    }
    InsertionSort(first, last);
}

// SortPart with every later part of more than kTaskPart items sorted in a task of its own.
void SortPartSideBySide(Keyed* first, Keyed* last, int depth) {
    tbb::task_group later_parts;
    while (last - first > kTaskPart && depth > 0) {
        --depth;
        Keyed* const cut = PartitionAboutMedian(first, last);
        if (last - cut > kTaskPart) {
            later_parts.run([cut, last, depth] { SortPartSideBySide(cut, last, depth); });
        } else {
            SortPart(cut, last, depth);
        }
        last = cut;
    }
    SortPart(first, last, depth);
    later_parts.wait();
}

}  // namespace

std::vector<int> CoordinateSumOrder(const double* points, std::size_t n, int d) {
    std::vector<Keyed> keyed(n);
    const auto stride = static_cast<std::size_t>(d > 0 ? d : 0);
    const FixedChunks split{n, 1 << 14};
    ForEachIndex(split.chunks(), n >= kSideBySidePoints, [&](std::size_t chunk) {
        for (std::size_t j = split.begin(chunk); j < split.end(chunk); ++j) {
            const double* point = points + j * stride;
            float sum = 0.0f;
            for (std::size_t i = 0; i < stride; ++i) sum = sum + static_cast<float>(point[i]);
            keyed[j] = {OrderKey(sum), static_cast<int>(j)};
        }
    });
    if (n > 1) {
        int lg = 0;
        while ((n >> (lg + 1)) != 0) ++lg;
        SortPartSideBySide(keyed.data(), keyed.data() + n, 2 * lg);
    }
    std::vector<int> order(n);
    ForEachIndex(split.chunks(), n >= kSideBySidePoints, [&](std::size_t chunk) {
        for (std::size_t j = split.begin(chunk); j < split.end(chunk); ++j) order[j] = keyed[j].second;
    });
    return order;
}

}  // namespace kelvani
