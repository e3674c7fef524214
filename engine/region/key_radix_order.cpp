// Large clouds: top buckets by a counting pass, each bucket by a counting pass of its next bits. Small
// clouds: least-significant-digit passes over the keys' top bits, then each run that shares them. Both
// end with the runs of equal keys by projection.

#include "engine/region/key_radix_order.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/region/ranked_projection.h"
#include "engine/region/side_by_side.h"

namespace kelvani {
namespace {

// Keys per chunk of the counting and writing passes (ChunkSize); a function of n alone, so each chunk's
// places do not depend on the threads.
constexpr std::size_t kSmallestRadixChunk = 4096;
constexpr std::size_t kLargestRadixChunk = std::size_t{1} << 20;
// Top buckets of about this many records on smooth data, and at most 2^11 of them (a chunk's counts
// stay in the first-level cache) unless that leaves more than kLargestBucketRecords a bucket on
// average: a bucket larger than kMostCountedRecords falls back to a comparison sort.
constexpr std::size_t kBucketRecords = 256;
constexpr int kMostTopBits = 11;
constexpr std::size_t kLargestBucketRecords = 8192;
// Buckets sorted per task of the bucket pass, which share one scratch buffer.
constexpr std::size_t kBucketsPerTask = 16;
// A bucket or slot of at most this many records is sorted by insertion; a bucket of more than
// kMostCountedRecords by std::sort in place (so the scratch stays small on skewed data).
constexpr std::size_t kInsertedRecords = 32;
constexpr std::size_t kMostCountedRecords = 1 << 16;
constexpr int kMostSlotBits = 16;
// Records between the chunks' slots for the records that are not kept: a cache line.
constexpr std::size_t kSinkSpacing = 8;
// The records' storage grows by this share more than a call needs.
constexpr std::size_t kRecordHeadroom = 64;
// The batches the top buckets are written and ordered in, from KeyRadixBatchedRecords kept records on.
constexpr std::size_t kBatches = 2;
// The small order sorts by the keys' top log2(n) + 4 bits (about sixteen grid steps a point, so a run
// that shares them is one or two points on smooth data), in two digits of at most 11 bits (a digit's
// counts stay in the first-level cache).
constexpr int kExtraSortedBits = 4;
constexpr int kMostSmallDigitBits = 11;

void InsertionSort(std::uint64_t* begin, std::uint64_t* end) {
    for (std::uint64_t* next = begin + 1; next < end; ++next) {
        const std::uint64_t moving = *next;
        std::uint64_t* place = next;
        for (; place > begin && moving < place[-1]; --place) *place = place[-1];
        *place = moving;
    }
}

void SortSlot(std::uint64_t* begin, std::uint64_t* end) {
    if (static_cast<std::size_t>(end - begin) <= kInsertedRecords) {
        InsertionSort(begin, end);
    } else {
        std::sort(begin, end);
    }
}

// Sorts one top bucket as 64-bit integers; its records share the key's bits from `shift` up. A larger
// bucket is first put in order of the next bits (about one slot a record) by one stable counting pass
// through `scratch`. When no slot holds more than a few records, one insertion pass over the bucket
// then finishes it, moving each record at most those few places; otherwise each slot is sorted.
void SortBucket(std::uint64_t* begin, std::uint64_t* end, int shift, std::vector<std::uint64_t>& scratch,
                std::vector<std::uint32_t>& starts) {
    const std::size_t size = static_cast<std::size_t>(end - begin);
    if (size <= kInsertedRecords || size > kMostCountedRecords) {
        SortSlot(begin, end);
        return;
    }
    int bits = 1;
    while (bits < shift && bits < kMostSlotBits && (std::size_t{1} << bits) < size) ++bits;
    const int slot_shift = 32 + shift - bits;
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    starts.assign((std::size_t{1} << bits) + 1, 0u);
    for (const std::uint64_t* r = begin; r < end; ++r) ++starts[((*r >> slot_shift) & mask) + 1];
    std::uint32_t fullest = 0;
    for (std::size_t slot = 1; slot < starts.size(); ++slot) {
        fullest = std::max(fullest, starts[slot]);
        starts[slot] += starts[slot - 1];
    }
    scratch.resize(size);
    for (const std::uint64_t* r = begin; r < end; ++r) scratch[starts[((*r >> slot_shift) & mask)]++] = *r;
    std::copy(scratch.begin(), scratch.end(), begin);
    if (fullest <= kInsertedRecords) {
        InsertionSort(begin, end);
        return;
    }
    // After the pass starts[slot] is where slot + 1 begins.
    std::size_t slot_begin = 0;
    for (std::size_t slot = 0; slot + 1 < starts.size(); ++slot) {
        const std::size_t slot_end = starts[slot];
        if (slot_end - slot_begin > 1) SortSlot(begin + slot_begin, begin + slot_end);
        slot_begin = slot_end;
    }
}

// Puts each run of records of one key in order by (projection, index); `ties` is scratch.
void OrderTies(std::uint64_t* begin, std::uint64_t* end, const std::function<double(std::uint32_t)>& projection_of,
               std::vector<RankedProjection>& ties) {
    for (std::uint64_t* start = begin; start < end;) {
        std::uint64_t* stop = start + 1;
        while (stop < end && (*stop >> 32) == (*start >> 32)) ++stop;
        if (stop - start > 1) {
            ties.clear();
            for (const std::uint64_t* r = start; r < stop; ++r) ties.push_back({projection_of(RecordIndex(*r)), RecordIndex(*r), 0});
            std::sort(ties.begin(), ties.end(), ProjectionOrder{});
            for (std::size_t t = 0; t < ties.size(); ++t) start[t] = (start[t] & 0xffffffff00000000u) | ties[t].index;
        }
        start = stop;
    }
}

// The run of records from `start` that share the bits from `shift` up, up to `end`.
std::uint64_t* RunEnd(std::uint64_t* start, std::uint64_t* end, int shift) {
    std::uint64_t* stop = start + 1;
    while (stop < end && (*stop >> shift) == (*start >> shift)) ++stop;
    return stop;
}

}  // namespace

ProjectionKey::ProjectionKey(double low, double high) : low_(low), scale_(std::ldexp(1.0, 32) / (high - low)) {
    // A range too wide or too narrow for a finite scale puts every point on key 0, and the order of
    // equal keys alone sorts them.
    if (!(std::isfinite(scale_) && scale_ > 0.0)) scale_ = 0.0;
}

// At least twice ChunkSize's least count of chunks, so that the threads share the passes evenly.
FixedChunks KeyRadixChunks(std::size_t n) { return {n, ChunkSize(n / 2, kSmallestRadixChunk, kLargestRadixChunk)}; }

std::size_t MostKeyRadixRecords(std::size_t n) { return n + KeyRadixChunks(n).chunks() * kSinkSpacing; }

namespace {

int TopBits(std::size_t n) {
    int top_bits = 1;
    while ((kBucketRecords << top_bits) < n && (top_bits < kMostTopBits || (kLargestBucketRecords << top_bits) < n)) ++top_bits;
    return top_bits;
}

}  // namespace

std::size_t KeyRadixBuckets(std::size_t n) { return std::size_t{1} << TopBits(n); }

int KeyRadixShift(std::size_t n) { return 32 - TopBits(n); }

void KeyRadixOrder(const std::uint32_t* keys, std::size_t n, std::size_t k,
                   const std::function<double(std::uint32_t)>& projection_of, bool side_by_side,
                   UnfilledBuffer<std::uint64_t>& record_room, const std::vector<std::uint32_t>& counts,
                   const OrderedBucket& ordered, std::size_t batched_records) {
    // The caller counted the keys as it formed them.
    const FixedChunks split = KeyRadixChunks(n);
    const std::size_t chunks = split.chunks();
    const int top_bits = TopBits(n);
    const int shift = 32 - top_bits;
    const std::size_t buckets = std::size_t{1} << top_bits;

    // Each bucket's first rank, the counts read chunk by chunk as they lie in memory.
    std::vector<std::uint32_t> starts(buckets + 1, 0u);
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        const std::uint32_t* count = &counts[chunk * buckets];
        for (std::size_t bucket = 0; bucket < buckets; ++bucket) starts[bucket + 1] += count[bucket];
    }
    for (std::size_t bucket = 0; bucket < buckets; ++bucket) starts[bucket + 1] += starts[bucket];
    // Only the buckets that begin before rank k are written and ordered, a batch of consecutive buckets
    // at a time: from `batched_records` records on, batches of about 1/kBatches of them (or of one
    // bucket, where it holds more), so that the records take that share of the room for one more pass
    // over the keys a batch.
    std::size_t used = 0;
    while (used < buckets && starts[used] < k) ++used;
    const std::size_t kept = starts[used];
    const std::size_t batch_limit = kept >= batched_records ? (kept + kBatches - 1) / kBatches : kept;
    std::vector<std::size_t> batch_ends;
    std::size_t largest_batch = 0;
    for (std::size_t bucket = 0; bucket < used;) {
        const std::size_t first = bucket;
        do {
            ++bucket;
        } while (bucket < used && starts[bucket + 1] - starts[first] <= batch_limit);
        batch_ends.push_back(bucket);
        largest_batch = std::max<std::size_t>(largest_batch, starts[bucket] - starts[first]);
    }
    // The records of buckets outside the batch go to a slot of the chunk's own past the batch's, which
    // is overwritten: no branch on the bucket in the writing pass, and no cache line that chunks side
    // by side share. The kept records vary a little from call to call: room for a few more, so that the
    // next calls seldom make (and touch) fresh storage.
    const std::size_t room = largest_batch + chunks * kSinkSpacing;
    record_room.Reserve(room, std::min(MostKeyRadixRecords(n), room + room / kRecordHeadroom));
    std::uint64_t* const records = record_room.begin();
    std::vector<std::uint32_t> places(chunks * buckets);
    std::size_t batch_first = 0;
    for (const std::size_t batch_end : batch_ends) {
        const std::size_t base = starts[batch_first];
        const auto in_batch = [batch_first, batch_end](std::size_t bucket) { return bucket >= batch_first && bucket < batch_end; };
        // Places bucket by bucket, and inside a bucket chunk by chunk (index order).
        std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            const std::uint32_t* count = &counts[chunk * buckets];
            std::uint32_t* place = &places[chunk * buckets];
            const auto sink = static_cast<std::uint32_t>(largest_batch + chunk * kSinkSpacing);
            for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
                place[bucket] = in_batch(bucket) ? std::exchange(next[bucket], next[bucket] + count[bucket]) - static_cast<std::uint32_t>(base) : sink;
            }
        }
        ForEachIndex(chunks, side_by_side, [&](std::size_t chunk) {
            const std::size_t begin = split.begin(chunk);
            const std::size_t end = split.end(chunk);
            std::uint32_t* place = &places[chunk * buckets];
            for (std::size_t j = begin; j < end; ++j) {
                const std::uint32_t bucket = keys[j] >> shift;
                records[place[bucket]] = (static_cast<std::uint64_t>(keys[j]) << 32) | j;
                place[bucket] += in_batch(bucket) ? 1u : 0u;
            }
        });

        // Every bucket of the batch, by key and index, then its runs of one key by projection and index
        // (a run never leaves its bucket: the bucket is the key's top bits), then handed on while it is
        // still in the cache.
        const std::size_t tasks = (batch_end - batch_first + kBucketsPerTask - 1) / kBucketsPerTask;
        ForEachIndex(tasks, side_by_side, [&](std::size_t task) {
            std::vector<std::uint64_t> scratch;
            std::vector<std::uint32_t> slot_starts;
            std::vector<RankedProjection> ties;
            const std::size_t first = batch_first + task * kBucketsPerTask;
            for (std::size_t bucket = first; bucket < std::min(batch_end, first + kBucketsPerTask); ++bucket) {
                std::uint64_t* const begin = records + (starts[bucket] - base);
                std::uint64_t* const end = records + (starts[bucket + 1] - base);
                if (end == begin) continue;
                if (end - begin >= 2) {
                    SortBucket(begin, end, shift, scratch, slot_starts);
                    OrderTies(begin, end, projection_of, ties);
                }
                ordered(bucket, starts[bucket], begin, static_cast<std::size_t>(end - begin));
            }
        });
        batch_first = batch_end;
    }
}

const std::uint64_t* SmallKeyRadixOrder(std::uint64_t* records, std::uint64_t* scratch, std::size_t n, std::size_t k,
                                        const std::function<double(std::uint32_t)>& projection_of,
                                        std::vector<std::uint32_t>& counts) {
    int bits = 0;
    while (bits < 32 && (std::size_t{1} << bits) < n) ++bits;
    // Two digits: the low one sorted first, then the high one.
    const int digit_bits = std::min(kMostSmallDigitBits, (bits + kExtraSortedBits + 1) / 2);
    const int low_shift = 64 - 2 * digit_bits;
    const int high_shift = 64 - digit_bits;
    const std::size_t digits = std::size_t{1} << digit_bits;
    const std::uint64_t mask = digits - 1;

    // Both digits' counts in one read of the records, then each digit's places.
    counts.assign(2 * digits, 0u);
    std::uint32_t* const low_places = counts.data();
    std::uint32_t* const high_places = counts.data() + digits;
    for (std::size_t j = 0; j < n; ++j) {
        ++low_places[(records[j] >> low_shift) & mask];
        ++high_places[records[j] >> high_shift];
    }
    std::uint64_t* from = records;
    std::uint64_t* to = scratch;
    for (const auto& [place, shift] : {std::pair{low_places, low_shift}, std::pair{high_places, high_shift}}) {
        // A digit that every record shares moves none.
        if (*std::max_element(place, place + digits) == n) continue;
        std::uint32_t next = 0;
        for (std::size_t digit = 0; digit < digits; ++digit) next += std::exchange(place[digit], next);
        // Stable: records of one digit keep the order of the pass before (at first, index order).
        for (std::size_t j = 0; j < n; ++j) to[place[(from[j] >> shift) & mask]++] = from[j];
        std::swap(from, to);
    }

    // Each run that shares the sorted bits, up to the one holding rank k - 1, by key and index, then its
    // runs of one key by projection and index.
    std::vector<RankedProjection> ties;
    for (std::uint64_t* start = from; start < from + k;) {
        std::uint64_t* const stop = RunEnd(start, from + n, low_shift);
        if (stop - start > 1) {
            SortSlot(start, stop);
            OrderTies(start, stop, projection_of, ties);
        }
        start = stop;
    }
    return from;
}

}  // namespace kelvani
