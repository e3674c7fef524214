// The full order of the projections by 32-bit keys, for regions whose weights change at almost every
// rank (ECH, ECH*), where every rank needs its place. The projections themselves are not kept.
//
// A point's key is its projection's place on a grid of 2^32 equal steps over [low, high], which never
// decreases with the projection; its record is key << 32 | index.
//
// Large clouds (KeyRadixOrder), side by side, in at most 12 bytes a point: a key per point and a record
// per rank up to the top bucket of the last weighted one, half of those at 2^25 and more. The keys
// are counted by their top bits as they are formed; a pass writes each record of a batch of top buckets
// into its bucket, and each bucket up to the one holding the last weighted rank is sorted as 64-bit
// integers (by key, then index), by one counting pass of the next bits and a sort of what each of its
// slots holds, and handed on.
//
// Small clouds (SmallKeyRadixOrder), on one thread, in 16 bytes a point: the records and a second buffer
// for least-significant-digit passes over the keys' top bits, after which each run of records that share
// those bits is sorted as 64-bit integers.
//
// In both, points that share a whole key (ties in the data) are last put in order by projection, then
// index. The result is the one strict order (projection, index), whatever the number of threads: every
// pass of the large order works in fixed chunks whose places are counted first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/region/side_by_side.h"
#include "engine/region/unfilled_buffer.h"

namespace kelvani {

// The key of a projection: its place on a grid of 2^32 equal steps over [low, high], never decreasing
// with the projection.
class ProjectionKey {
public:
    ProjectionKey(double low, double high);
    // A projection below low takes key 0, one above high the largest key.
    // (Branch-free: max(0, step) is 0 for a step that is not a number, which a range too wide for a
    // double gives as infinity times a scale of 0.)
    std::uint32_t operator()(double projection) const {
        const double step = std::min(std::max(0.0, (projection - low_) * scale_), kLargestKey);
        return static_cast<std::uint32_t>(step);
    }

private:
    static constexpr double kLargestKey = 4294967295.0;
    double low_;
    double scale_;
};

inline std::uint32_t RecordIndex(std::uint64_t record) { return static_cast<std::uint32_t>(record); }

// The chunks of KeyRadixOrder's passes over n points; the oracle projects a large cloud of these
// weights in the same chunks.
FixedChunks KeyRadixChunks(std::size_t n);

// The most records KeyRadixOrder gives room to for n points: every point's, and a slot per chunk of the
// points for those it does not keep.
std::size_t MostKeyRadixRecords(std::size_t n);

// The top buckets of KeyRadixOrder for n points; a key's bucket is key >> KeyRadixShift(n).
std::size_t KeyRadixBuckets(std::size_t n);
int KeyRadixShift(std::size_t n);

// Called for each top bucket that begins before rank k, once it is in order: its index, its first rank
// and its records (the ranks first_rank, first_rank + 1, ...), `count` of them. Called side by side for
// different buckets.
using OrderedBucket = std::function<void(std::size_t bucket, std::size_t first_rank, const std::uint64_t* records,
                                         std::size_t count)>;

// From this many records kept for the weighted ranks on (256 MB of them), the order keeps half of them
// at a time: their room halves (up to 4 bytes a point) for one more pass over the keys and the buckets'
// sorts in two smaller waves (some 40 % more time a call at 10^7 points, below this size).
inline constexpr std::size_t kBatchedKeyRecords = std::size_t{1} << 25;

// Orders the n points whose keys are `keys` (by point index) by (projection, index) up to rank k, and
// hands each top bucket that begins before rank k to `ordered` as soon as it is in order, its records
// in `records`, which is given room for a batch of buckets at a time: from `batched_records` kept
// records on, about half of them (at most MostKeyRadixRecords(n)). `projection_of(j)` gives point j's
// projection, the same bits at every call; it is asked only for points that share a key. `counts`
// holds the keys counted by the caller as it formed them: for each chunk of KeyRadixChunks(n), a row
// of KeyRadixBuckets(n) counts, one per top bucket.
void KeyRadixOrder(const std::uint32_t* keys, std::size_t n, std::size_t k,
                   const std::function<double(std::uint32_t)>& projection_of, bool side_by_side,
                   UnfilledBuffer<std::uint64_t>& records, const std::vector<std::uint32_t>& counts,
                   const OrderedBucket& ordered, std::size_t batched_records = kBatchedKeyRecords);

// Orders the n records of `records` (key << 32 | index, in index order) so that the first k are those
// of the k smallest projections by (projection, index), in that order, through `scratch` (room for n
// records); `projection_of` is as for KeyRadixOrder. `counts` is reused between calls. Returns where
// the order ended: records or scratch.
const std::uint64_t* SmallKeyRadixOrder(std::uint64_t* records, std::uint64_t* scratch, std::size_t n, std::size_t k,
                                        const std::function<double(std::uint32_t)>& projection_of,
                                        std::vector<std::uint32_t>& counts);

}  // namespace kelvani
