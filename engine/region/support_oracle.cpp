// The oracle's passes: the projections along y, then the weighted sums, over an order of the weighted
// ranks (a radix order of all ranks when the weights change at many ranks; a selection per run of equal
// weights on small clouds; each chunk's k smallest on large clouds of few weighted ranks) or, on large
// clouds of few runs, over buckets of the projections' range. Every pass works in fixed chunks combined
// in chunk order, so the answer is the same for any thread count.

#include "engine/region/support_oracle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>
#include <utility>

#include "engine/common/solve_limits.h"
#include "engine/region/key_radix_order.h"
#include "engine/region/side_by_side.h"
#include "geometry/fixed_dimension.h"
#include "engine/common/solve_error.h"

namespace kelvani {
namespace {

// Ranks summed per chunk of the vertex sum (ChunkSize); a function of the ranks alone, so that the
// sum's rounding does not depend on the number of threads.
constexpr std::size_t kSmallestSumChunk = 4096;
constexpr std::size_t kLargestSumChunk = 8192;
// The vertex sum's lanes: sums of every kSumLanes-th rank, added in lane order at the chunk's end.
constexpr std::size_t kSumLanes = 4;
// How many ranks ahead the vertex sum asks for the point it will read.
constexpr std::size_t kGatherAhead = 64;
// Past this many runs of equal weights, one radix order of all ranks is cheaper than a selection per
// run.
constexpr std::size_t kMaxSelectedRuns = 24;
// From this many points, weights of many runs take the radix order; below it one comparison sort of
// the weighted ranks is cheaper than the radix passes' counts.
constexpr int kRadixPoints = 512;
// From this many points, weights of few runs are summed by buckets (AddBucketSums) or by each chunk's
// selection: points per chunk of the passes, points per bucket on average, and a cap on the buckets.
constexpr int kBucketPoints = 4096;
constexpr std::size_t kChunk = 16384;
constexpr std::size_t kPointsPerBucket = 16;
constexpr std::size_t kMostBuckets = 1 << 13;
// The bucket path projects and counts in blocks of whole chunks, at most this many points: the counts,
// one row of buckets a block, stay far smaller than the points.
constexpr std::size_t kLargestBucketBlock = 8 * kChunk;
// The key radix path keys its projections on the range of about this many of them, spread evenly over
// the points, unless more than one point in kMostOutsideShare lies outside that range.
constexpr std::size_t kRangeSamples = 4096;
constexpr std::size_t kMostOutsideShare = 64;
// When at most this share of the points carries weight (geometrical weights, small zonoid and ECH*
// alphas), each chunk selects its own smallest k and only those are ordered.
constexpr std::size_t kFewWeightedShare = 64;
// The margin LowestNear leaves for the projections' rounding, in units of eps (d + 2) radius: far
// above the error of a sum of d products, each rounded.
constexpr double kNearRounding = 64.0;

FixedChunks PointChunks(std::size_t count) { return {count, kChunk}; }
// Whole chunks of PointChunks, so that a block's chunks are summed as PointChunks' are.
FixedChunks BucketBlocks(std::size_t count) { return {count, ChunkSize(count, kChunk, kLargestBucketBlock)}; }

// x . direction over d coordinates, added in coordinate order; for a fixed dimension D (> 0) unrolled,
// which leaves the bits as they are.
template <int D>
double Projection(const double* x, const double* direction, int d) {
    double p = 0.0;
#pragma GCC unroll 8
    for (int i = 0; i < (D > 0 ? D : d); ++i) p += x[i] * direction[i];
    return p;
}

// The least and the largest projection on `direction` of every `stride`-th of the n points: a function
// of its own, never inlined, so that its bounds live in registers (inlined, the compiler kept them in
// the result's memory, and every point waited on the one before).
template <int D>
__attribute__((noinline)) std::pair<double, double> ProjectionRange(const double* points, const double* direction, int d, std::size_t n,
                                          std::size_t stride) {
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (std::size_t j = 0; j < n; j += stride) {
        const double p = Projection<D>(points + j * static_cast<std::size_t>(d), direction, d);
        lowest = std::min(lowest, p);
        highest = std::max(highest, p);
    }
    return {lowest, highest};
}

// sums[i] += w x[i] over d coordinates, unrolled for a fixed dimension D (> 0).
template <int D>
void AddWeighted(double* sums, double w, const double* x, int d) {
#pragma GCC unroll 8
    for (int i = 0; i < (D > 0 ? D : d); ++i) sums[i] += w * x[i];
}

// The vertex sum's buffers of d entries each, for `ranks` ranks in `chunks` chunks: lanes (fewer ranks
// than lanes leave every lane but the first at zero, so one is kept) and, past one chunk, a partial
// sum a chunk. With d in the millions and a few points these are the oracle's largest arrays.
struct SumBuffers {
    std::size_t lanes;
    std::size_t partial_sums;
};

SumBuffers SumBuffersFor(std::size_t ranks, std::size_t chunks) {
    return {ranks < kSumLanes ? 1 : kSumLanes, chunks > 1 ? chunks : 0};
}

}  // namespace

SupportOracle::SupportOracle(int d, const double* points, std::vector<double> scales,
                             RisingWeights ascending_weights)
    : d_(d),
      n_(static_cast<int>(ascending_weights.size())),
      points_(points),
      scales_(std::move(scales)),
      unscaled_direction_(scales_.size()) {
    if (d < 1 || n_ < 1 || points_ == nullptr || scales_.size() != static_cast<std::size_t>(d)) {
        throw SolveError("the support oracle needs n >= 1 points of d >= 1 coordinates, d scales and one weight per point");
    }
    // The largest norm of a scaled point, chunk by chunk side by side: a maximum, so the same for any split.
    const FixedChunks split = PointChunks(count());
    std::vector<double> largest(split.chunks(), 0.0);
    const std::size_t poll_mask = PassLimits::PollMask(static_cast<std::size_t>(d));
    ForEachIndex(split.chunks(), SideBySide(), [&](std::size_t chunk) {
        double chunk_largest = 0.0;
        for (std::size_t j = split.begin(chunk); j < split.end(chunk); ++j) {
            PassLimits::PollMasked(j, poll_mask);
            double squares = 0.0;
            for (int i = 0; i < d; ++i) {
                const double x = point(static_cast<int>(j))[i] / scales_[static_cast<std::size_t>(i)];
                squares += x * x;
            }
            chunk_largest = std::max(chunk_largest, squares);
        }
        largest[chunk] = chunk_largest;
    });
    radius_ = std::sqrt(*std::max_element(largest.begin(), largest.end()));
    const WeightShape shape = ShapeOf(ascending_weights.held.data(), ascending_weights.held.size());
    path_ = PathFor(count(), shape);
    TakeRankWeights(std::move(ascending_weights.held), shape);
    if (path_ == Path::kKeyRadix) {
        keys_.Reserve(count());
    } else if (path_ == Path::kRadix) {
        records_.Reserve(count());
        record_scratch_.Reserve(count());
    } else if (path_ != Path::kChunkSelection && path_ != Path::kBuckets) {
        ranked_.Reserve(count());
    }
}

SupportOracle::WeightShape SupportOracle::ShapeOf(const double* ascending_weights, std::size_t n) {
    // Ascending and never negative: the weighted ranks are a suffix.
    const double* const first_weighted = std::partition_point(ascending_weights, ascending_weights + n, [](double w) { return !(w > 0.0); });
    WeightShape shape;
    shape.weighted = static_cast<std::size_t>(ascending_weights + n - first_weighted);
    // The changes of weight among them, counted chunk by chunk (side by side on large clouds) only as
    // far as they could still leave few runs.
    const FixedChunks split = PointChunks(shape.weighted);
    std::vector<std::size_t> changes(split.chunks(), 0);
    ForEachIndex(split.chunks(), n >= static_cast<std::size_t>(kSideBySidePoints), [&](std::size_t chunk) {
        std::size_t found = 0;
        for (std::size_t r = std::max<std::size_t>(1, split.begin(chunk)); r < split.end(chunk) && found < kMaxSelectedRuns; ++r) {
            if (first_weighted[r] != first_weighted[r - 1]) ++found;
        }
        changes[chunk] = found;
    });
    const std::size_t runs = shape.weighted > 0 ? 1 + std::accumulate(changes.begin(), changes.end(), std::size_t{0}) : 0;
    shape.few_runs = runs <= kMaxSelectedRuns;
    return shape;
}

void SupportOracle::TakeRankWeights(UnsetVector<double> held, const WeightShape& shape) {
    const std::size_t n = held.size();
    const std::size_t weighted = shape.weighted;
    const bool side_by_side = SideBySide();
    // Turned in place, the weights keep the room of all n beside the oracle's buffers; copied, the
    // weighted ones lie beside all n for a moment, before the buffers are made. In place, then, where
    // almost every rank carries weight, or where the buffers are small beside the weighted ranks (the
    // bucket path's few gathered points), which also saves the copy and the giving back of the n (some
    // 10 ms at 10^7 points).
    const bool in_place = path_ == Path::kBuckets || weighted + weighted / kFewWeightedShare >= n;
    if (!in_place) {
        rank_weights_ = UnsetVector<double>(weighted);
        const FixedChunks split = PointChunks(weighted);
        ForEachIndex(split.chunks(), side_by_side, [&](std::size_t chunk) {
            for (std::size_t r = split.begin(chunk); r < split.end(chunk); ++r) rank_weights_[r] = held[n - 1 - r];
        });
    } else {
        // Turned largest first in place, pair by pair, and the zeros dropped.
        rank_weights_ = std::move(held);
        const FixedChunks split = PointChunks(n / 2);
        ForEachIndex(split.chunks(), side_by_side, [&](std::size_t chunk) {
            for (std::size_t i = split.begin(chunk); i < split.end(chunk); ++i) std::swap(rank_weights_[i], rank_weights_[n - 1 - i]);
        });
        rank_weights_.resize(weighted);
    }
    few_runs_ = shape.few_runs;
    if (!few_runs_) return;
    // The ends of the runs of equal weights, found chunk by chunk and kept in chunk order.
    const FixedChunks split = PointChunks(weighted);
    std::vector<std::vector<std::size_t>> ends(split.chunks());
    ForEachIndex(split.chunks(), side_by_side, [&](std::size_t chunk) {
        for (std::size_t r = std::max<std::size_t>(1, split.begin(chunk)); r < split.end(chunk); ++r) {
            if (rank_weights_[r] != rank_weights_[r - 1]) ends[chunk].push_back(r);
        }
    });
    for (const std::vector<std::size_t>& chunk_ends : ends) run_ends_.insert(run_ends_.end(), chunk_ends.begin(), chunk_ends.end());
    run_ends_.push_back(weighted);
}

SupportOracle::Path SupportOracle::PathFor(std::size_t n, const WeightShape& shape) {
    const bool few_weighted = shape.weighted * kFewWeightedShare <= n;
    if (!shape.few_runs && !few_weighted && n >= kRadixPoints) {
        return n >= static_cast<std::size_t>(kSideBySidePoints) ? Path::kKeyRadix : Path::kRadix;
    }
    if (n >= kBucketPoints && shape.weighted > 1) return few_weighted ? Path::kChunkSelection : Path::kBuckets;
    return Path::kSelection;
}

std::size_t SupportOracle::BufferBytes(const RisingWeights& ascending_weights) {
    const std::size_t n = ascending_weights.size();
    const WeightShape shape = ShapeOf(ascending_weights.held.data(), ascending_weights.held.size());
    switch (PathFor(n, shape)) {
        case Path::kKeyRadix: return BytesOf(n, sizeof(std::uint32_t)) + BytesOf(MostKeyRadixRecords(n), sizeof(std::uint64_t));
        // The records and the radix passes' second buffer.
        case Path::kRadix: return BytesOf(n, 2 * sizeof(std::uint64_t));
        // At most every point gathered into the buckets that hold a run's end.
        case Path::kBuckets: return BytesOf(n, sizeof(Ranked));
        // Each chunk's k smallest, what a chunk keeps while it selects them (at most 2k), and the
        // neighbourhood they make (an index each in two neighbourhoods and in the next call's start,
        // and LowestNear's records).
        case Path::kChunkSelection:
            return BytesOf(3 * PointChunks(n).chunks() * shape.weighted, sizeof(Ranked)) +
                   BytesOf(PointChunks(n).chunks() * shape.weighted, 3 * sizeof(std::uint32_t) + sizeof(Ranked));
        case Path::kSelection: break;
    }
    return BytesOf(n, sizeof(Ranked));
}

RisingWeights SupportOracle::AscendingWeights() const {
    const std::size_t k = rank_weights_.size();
    RisingWeights weights{count() - k, UnsetVector<double>(k)};
    const FixedChunks split = PointChunks(k);
    ForEachIndex(split.chunks(), SideBySide(), [&](std::size_t chunk) {
        for (std::size_t h = split.begin(chunk); h < split.end(chunk); ++h) weights.held[h] = rank_weights_[k - 1 - h];
    });
    return weights;
}

bool SupportOracle::SideBySide() const { return n_ >= kSideBySidePoints; }

void SupportOracle::Project(const double* y) {
    // (a / s) . y = a . (y / s) exactly: a power of two moves no digit.
    for (int i = 0; i < d_; ++i) unscaled_direction_[static_cast<std::size_t>(i)] = y[i] / scales_[static_cast<std::size_t>(i)];
    if (path_ == Path::kChunkSelection) return;
    const double* const direction = unscaled_direction_.data();
    // The key radix path projects in its order's chunks, finer on clouds just past the side-by-side size;
    // the bucket path in its counts' blocks.
    const FixedChunks split = path_ == Path::kKeyRadix  ? KeyRadixChunks(count())
                              : path_ == Path::kBuckets ? BucketBlocks(count())
                                                        : PointChunks(count());
    const std::size_t chunks = split.chunks();
    lows_.resize(chunks);
    highs_.resize(chunks);
    outside_.assign(chunks, 0);
    WithFixedDimension(d_, [&](auto fixed) {
        constexpr int D = decltype(fixed)::value;
        const int d = D > 0 ? D : d_;
        const double* const points = points_;
        const auto projection = [=](std::size_t j) {
            return Projection<D>(points + j * static_cast<std::size_t>(d), direction, d);
        };
        // Projects every chunk, hands each projection to keep(j, p), made by keeper(chunk) for the chunk,
        // which keeps what the path needs and returns 1 for a point outside the sample range (0
        // otherwise), and notes each chunk's range. One loop per path, so that no point pays a branch on
        // the path.
        const auto project_all = [&](const auto& keeper) {
            ForEachIndex(chunks, SideBySide(), [&](std::size_t chunk) {
                const auto keep = keeper(chunk);
                double low = std::numeric_limits<double>::infinity();
                double high = -low;
                std::size_t outside = 0;
                const std::size_t end = split.end(chunk);
                for (std::size_t j = split.begin(chunk); j < end; ++j) {
                    const double p = projection(j);
                    outside += keep(j, p);
                    low = std::min(low, p);
                    high = std::max(high, p);
                }
                lows_[chunk] = low;
                highs_[chunk] = high;
                outside_[chunk] = outside;
            });
        };
        // The radix paths key their projections in the same pass, on the range of a sample of them:
        // the few points outside it take the first or the last key, and the order of equal keys sorts
        // them. Where the sample misses the range (too many points outside it, or a sample of one
        // value), the keys are formed again on the whole range. The large cloud's path keeps the keys
        // alone, the small cloud's the records (key << 32 | index) it sorts. The bucket path counts its
        // buckets in the same pass, on the same sample's range, where the sample holds it.
        const bool keyed = path_ == Path::kKeyRadix || path_ == Path::kRadix;
        double sample_low = std::numeric_limits<double>::infinity();
        double sample_high = -sample_low;
        if (keyed || path_ == Path::kBuckets) {
            const std::size_t stride = std::max<std::size_t>(1, count() / kRangeSamples);
            std::tie(sample_low, sample_high) = ProjectionRange<D>(points, direction, d, count(), stride);
        }
        const auto outside_sample = [sample_low, sample_high](double p) {
            return static_cast<std::size_t>(p < sample_low) | static_cast<std::size_t>(p > sample_high);
        };
        std::uint32_t* const keys = keys_.begin();
        std::uint64_t* const records = records_.begin();
        const auto keep_keys = [&](const ProjectionKey key) {
            if (path_ == Path::kKeyRadix) {
                // The keys counted by top bucket as they are formed, a row of counts a chunk.
                const std::size_t buckets = KeyRadixBuckets(count());
                const int shift = KeyRadixShift(count());
                counts_.resize(chunks * buckets);
                std::uint32_t* const counts = counts_.data();
                project_all([keys, key, outside_sample, counts, buckets, shift](std::size_t chunk) {
                    std::uint32_t* const row = counts + chunk * buckets;
                    std::fill(row, row + buckets, 0u);
                    return [keys, key, outside_sample, row, shift](std::size_t j, double p) {
                        keys[j] = key(p);
                        ++row[keys[j] >> shift];
                        return outside_sample(p);
                    };
                });
            } else {
                project_all([records, key, outside_sample](std::size_t) {
                    return [records, key, outside_sample](std::size_t j, double p) {
                        records[j] = (static_cast<std::uint64_t>(key(p)) << 32) | j;
                        return outside_sample(p);
                    };
                });
            }
        };
        if (path_ == Path::kSelection) {
            Ranked* const ranked = ranked_.begin();
            project_all([ranked](std::size_t) {
                return [ranked](std::size_t j, double p) {
                    ranked[j] = {p, static_cast<std::uint32_t>(j), 0};
                    return std::size_t{0};
                };
            });
        } else if (path_ == Path::kBuckets) {
            const BucketGrid grid(sample_low, sample_high, BucketCount());
            bucket_grid_ = grid;
            counts_.resize(chunks * grid.buckets);
            std::uint32_t* const counts = counts_.data();
            project_all([grid, counts, outside_sample](std::size_t chunk) {
                std::uint32_t* const count = counts + chunk * grid.buckets;
                std::fill(count, count + grid.buckets, 0u);
                return [grid, count, outside_sample](std::size_t, double p) {
                    ++count[grid(p)];
                    return outside_sample(p);
                };
            });
        } else {
            keep_keys(ProjectionKey(sample_low, sample_high));
        }
        low_ = *std::min_element(lows_.begin(), lows_.end());
        high_ = *std::max_element(highs_.begin(), highs_.end());
        const std::size_t outside = std::accumulate(outside_.begin(), outside_.end(), std::size_t{0});
        const bool sample_misses = !(sample_low < sample_high) || outside * kMostOutsideShare > count();
        if (keyed && low_ < high_ && sample_misses) keep_keys(ProjectionKey(low_, high_));
        if (path_ == Path::kBuckets && low_ < high_ && sample_misses) CountBuckets(BucketGrid(low_, high_, BucketCount()));
    });
}

SupportOracle::BucketGrid::BucketGrid(double low, double high, std::size_t count)
    : low(low), scale(high > low ? static_cast<double>(count) / (high - low) : 0.0), largest(static_cast<double>(count - 1)), buckets(count) {
    // A range too wide for a finite scale puts every point in the first bucket.
    if (!std::isfinite(scale)) scale = 0.0;
}

std::size_t SupportOracle::BucketCount() const { return std::min<std::size_t>(kMostBuckets, count() / kPointsPerBucket); }

void SupportOracle::CountBuckets(const BucketGrid& grid) {
    bucket_grid_ = grid;
    const FixedChunks split = BucketBlocks(count());
    counts_.resize(split.chunks() * grid.buckets);
    ForEachIndex(split.chunks(), SideBySide(), [&](std::size_t chunk) {
        std::uint32_t* const count = &counts_[chunk * grid.buckets];
        std::fill(count, count + grid.buckets, 0u);
        for (std::size_t j = split.begin(chunk); j < split.end(chunk); ++j) ++count[grid(ProjectionOf(j))];
    });
}

double SupportOracle::ProjectionOf(std::size_t j) const {
    return Projection<0>(point(static_cast<int>(j)), unscaled_direction_.data(), d_);
}

// Puts the weighted ranks of a small cloud in place in ranked_: the k smallest projections first, every
// run of equal weights holding exactly the projections of its ranks.
const SupportOracle::Ranked* SupportOracle::SelectionOrder() {
    const std::size_t k = rank_weights_.size();
    Ranked* const begin = ranked_.begin();
    if (k < count()) std::nth_element(begin, begin + k, begin + count(), ProjectionOrder{});
    if (few_runs_) {
        std::size_t start = 0;
        for (std::size_t run = 0; run + 1 < run_ends_.size(); ++run) {
            std::nth_element(begin + start, begin + run_ends_[run], begin + k, ProjectionOrder{});
            start = run_ends_[run];
        }
    } else {
        std::sort(begin, begin + k, ProjectionOrder{});
    }
    return begin;
}

// The order of every rank of a small cloud, for weights that change at many ranks, from its records.
const std::uint64_t* SupportOracle::KeyOrder() {
    const auto projection_of = [this](std::uint32_t j) { return ProjectionOf(j); };
    return SmallKeyRadixOrder(records_.begin(), record_scratch_.begin(), count(), rank_weights_.size(), projection_of,
                              counts_);
}

// The sums of a large cloud of weights that change at many ranks, from its keys alone: each top bucket
// of the order summed as soon as it is in order (its records still in the cache), into a row of its
// own, and the rows added in bucket order.
void SupportOracle::AddKeyOrderSums(double* sums) {
    const std::size_t k = rank_weights_.size();
    const auto width = static_cast<std::size_t>(d_);
    bucket_sums_.assign(KeyRadixBuckets(count()) * width, 0.0);
    const auto projection_of = [this](std::uint32_t j) { return ProjectionOf(j); };
    KeyRadixOrder(keys_.begin(), count(), k, projection_of, SideBySide(), records_, counts_,
                  [&](std::size_t bucket, std::size_t first_rank, const std::uint64_t* records, std::size_t ranks) {
                      AddRankSums(first_rank, std::min(ranks, k - first_rank),
                                  [records](std::size_t r) { return RecordIndex(records[r]); }, &bucket_sums_[bucket * width]);
                  });
    for (std::size_t at = 0; at < bucket_sums_.size(); at += width) {
        for (std::size_t i = 0; i < width; ++i) sums[i] += bucket_sums_[at + i];
    }
}

// The order of a large cloud of few weighted ranks: each chunk's k smallest, found side by side,
// hold the k smallest of all; those candidates alone are ordered, and kept as the call's
// neighbourhood. A chunk forms its projections as it reads its points and keeps only those that
// precede the k-th smallest kept so far: at most 2k, cut back to the k smallest whenever they fill.
const SupportOracle::Ranked* SupportOracle::ChunkSelectionOrder(const double* y) {
    const std::size_t n = count();
    const std::size_t k = rank_weights_.size();
    const FixedChunks split = PointChunks(n);
    const std::size_t chunks = split.chunks();
    bucketed_.Reserve(chunks * k);
    std::vector<std::size_t> kept(chunks);
    // Per chunk the least projection a point it did not keep may have: its k-th smallest (infinite
    // when it kept every point).
    std::vector<double> beyond(chunks, std::numeric_limits<double>::infinity());
    // A first bound for every chunk: the 2k-th smallest, along y, of the last call's candidates. At
    // least 2k points come before it or are it, so the k smallest of all do too.
    const std::size_t started = 2 * k;
    Ranked start{};
    if (previous_candidates_.size() >= started) {
        near_ranked_.resize(previous_candidates_.size());
        for (std::size_t r = 0; r < previous_candidates_.size(); ++r) {
            near_ranked_[r] = {ProjectionOf(previous_candidates_[r]), previous_candidates_[r], 0};
        }
        std::nth_element(near_ranked_.begin(), near_ranked_.begin() + static_cast<std::ptrdiff_t>(started - 1),
                         near_ranked_.end(), ProjectionOrder{});
        start = near_ranked_[started - 1];
    }
    const bool has_start = previous_candidates_.size() >= started;
    const double* const direction = unscaled_direction_.data();
    WithFixedDimension(d_, [&](auto fixed) {
        constexpr int D = decltype(fixed)::value;
        const int d = D > 0 ? D : d_;
        ForEachIndex(chunks, SideBySide(), [&](std::size_t chunk) {
            std::vector<Ranked> smallest;
            smallest.reserve(2 * k);
            // The start, which a candidate may equal, then the k-th smallest kept once the chunk has cut
            // back, which a candidate must precede.
            bool bounded = has_start;
            bool may_equal = has_start;
            Ranked bound = start;
            const auto cut_back = [&] {
                std::nth_element(smallest.begin(), smallest.begin() + static_cast<std::ptrdiff_t>(k - 1), smallest.end(),
                                 ProjectionOrder{});
                smallest.resize(k);
                bound = smallest[k - 1];
                bounded = true;
                may_equal = false;
            };
            for (std::size_t j = split.begin(chunk); j < split.end(chunk); ++j) {
                const Ranked candidate{Projection<D>(point(static_cast<int>(j)), direction, d), static_cast<std::uint32_t>(j), 0};
                if (bounded && (may_equal ? Before(bound, candidate) : !Before(candidate, bound))) continue;
                smallest.push_back(candidate);
                if (smallest.size() == 2 * k) cut_back();
            }
            if (smallest.size() > k) cut_back();
            std::copy(smallest.begin(), smallest.end(), bucketed_.begin() + chunk * k);
            kept[chunk] = smallest.size();
            if (bounded) beyond[chunk] = bound.projection;
        });
    });
    // The candidates packed in chunk order, then ordered as a small cloud is.
    Ranked* const begin = bucketed_.begin();
    std::size_t packed = 0;
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        std::copy_n(begin + chunk * k, kept[chunk], begin + packed);
        packed += kept[chunk];
    }
    previous_candidates_.resize(packed);
    for (std::size_t r = 0; r < packed; ++r) previous_candidates_[r] = begin[r].index;
    std::nth_element(begin, begin + k, begin + packed, ProjectionOrder{});
    std::sort(begin, begin + k, ProjectionOrder{});
    KeepNeighbourhood(y, begin, packed, *std::min_element(beyond.begin(), beyond.end()));
    return begin;
}

void SupportOracle::KeepNeighbourhood(const double* y, const Ranked* candidates, std::size_t packed, double beyond) {
    const std::size_t k = rank_weights_.size();
    Neighbourhood& near = last_near_;
    near.unit_direction.clear();
    double norm = 0.0;
    for (int i = 0; i < d_; ++i) norm += y[i] * y[i];
    norm = std::sqrt(norm);
    if (!(norm > 0.0) || !std::isfinite(norm)) return;
    near.points.resize(packed);
    for (std::size_t r = 0; r < packed; ++r) near.points[r] = candidates[r].index;
    near.gap = (beyond - candidates[k - 1].projection) / norm;
    for (int i = 0; i < d_; ++i) near.unit_direction.push_back(y[i] / norm);
}

bool SupportOracle::LowestNear(const Neighbourhood& near, const double* y, double* vertex, double& lowest) {
    if (near.empty()) return false;
    double norm = 0.0;
    for (int i = 0; i < d_; ++i) norm += y[i] * y[i];
    norm = std::sqrt(norm);
    if (!(norm > 0.0) || !std::isfinite(norm)) return false;
    double apart = 0.0;
    for (int i = 0; i < d_; ++i) {
        const double difference = y[i] / norm - near.unit_direction[static_cast<std::size_t>(i)];
        apart += difference * difference;
    }
    // Along the unit direction every projection moves by at most radius * |apart|, the k-th smallest
    // too; the rounding of the projections, here and at the last call, is far below the margin.
    const double margin = kNearRounding * (d_ + 2) * std::numeric_limits<double>::epsilon() * radius_;
    if (!(2.0 * radius_ * std::sqrt(apart) + margin < near.gap)) return false;

    for (int i = 0; i < d_; ++i) unscaled_direction_[static_cast<std::size_t>(i)] = y[i] / scales_[static_cast<std::size_t>(i)];
    const std::size_t weighted = rank_weights_.size();
    near_ranked_.resize(near.points.size());
    for (std::size_t r = 0; r < near.points.size(); ++r) {
        near_ranked_[r] = {ProjectionOf(near.points[r]), near.points[r], 0};
    }
    const auto begin = near_ranked_.begin();
    std::nth_element(begin, begin + static_cast<std::ptrdiff_t>(weighted), near_ranked_.end(), ProjectionOrder{});
    std::sort(begin, begin + static_cast<std::ptrdiff_t>(weighted), ProjectionOrder{});
    std::fill(vertex, vertex + d_, 0.0);
    const Ranked* const ordered = near_ranked_.data();
    AddRankSums(0, weighted, [ordered](std::size_t r) { return ordered[r].index; }, vertex);
    lowest = Finish(vertex);
    ++near_calls_;
    return true;
}

// The sums of a large cloud of few runs of equal weights, without ordering it. Buckets of equal width
// in the projections' range are counted; a bucket whose ranks all lie in one run adds its points with
// that run's weight in one pass over the points in index order (a bucket past rank k - 1 adds them with
// weight 0), and only the few buckets that hold the end of a run are gathered and sorted, their points
// then added rank by rank. The buckets are counted as Project projects, on the range of a sample of the
// projections (points outside it in the first or last bucket), or on the whole range where the sample
// misses it; the sums are added in fixed chunks, combined in chunk order.
void SupportOracle::AddBucketSums(double* sums) {
    const std::size_t n = count();
    const std::size_t k = rank_weights_.size();
    // The counts of Project, block by block; the sums chunk by chunk of PointChunks inside each block.
    const FixedChunks blocks = BucketBlocks(n);
    const FixedChunks split = PointChunks(n);
    const std::size_t block_count = blocks.chunks();
    const std::size_t chunks = split.chunks();
    const bool side_by_side = SideBySide();
    const BucketGrid grid = bucket_grid_;
    const std::size_t buckets = grid.buckets;

    // Each bucket's first rank, the counts read block by block as they lie in memory.
    bucket_starts_.assign(buckets + 1, 0);
    for (std::size_t block = 0; block < block_count; ++block) {
        const std::uint32_t* count = &counts_[block * buckets];
        for (std::size_t bucket = 0; bucket < buckets; ++bucket) bucket_starts_[bucket + 1] += count[bucket];
    }
    for (std::size_t bucket = 0; bucket < buckets; ++bucket) bucket_starts_[bucket + 1] += bucket_starts_[bucket];

    // The weight each bucket adds its points with, or the place it is gathered to when it holds the end
    // of a run.
    const auto run_of = [&](std::size_t rank) {
        return std::upper_bound(run_ends_.begin(), run_ends_.end(), rank) - run_ends_.begin();
    };
    bucket_weights_.assign(buckets, 0.0);
    bucket_slots_.assign(buckets, kNoSlot);
    gathered_.clear();
    std::size_t gathered_points = 0;
    for (std::size_t bucket = 0; bucket < buckets && bucket_starts_[bucket] < k; ++bucket) {
        const std::size_t begin = bucket_starts_[bucket];
        const std::size_t end = bucket_starts_[bucket + 1];
        if (begin == end) continue;
        if (end <= k && run_of(begin) == run_of(end - 1)) {
            bucket_weights_[bucket] = rank_weights_[begin];
        } else {
            bucket_slots_[bucket] = static_cast<std::uint32_t>(gathered_.size());
            gathered_.push_back({bucket, gathered_points});
            gathered_points += end - begin;
        }
    }
    // Each block's place in each gathered bucket (the order inside a bucket is sorted out below).
    const std::size_t slots = gathered_.size();
    places_.resize(block_count * slots);
    for (std::size_t slot = 0; slot < slots; ++slot) {
        std::size_t place = gathered_[slot].first_place;
        for (std::size_t block = 0; block < block_count; ++block) {
            places_[block * slots + slot] = place;
            place += counts_[block * buckets + gathered_[slot].bucket];
        }
    }
    bucketed_.Reserve(gathered_points);

    const auto width = static_cast<std::size_t>(d_);
    std::vector<double> partial(chunks * width, 0.0);
    WithFixedDimension(d_, [&](auto fixed) {
        constexpr int D = decltype(fixed)::value;
        const int d = D > 0 ? D : d_;
        const double* const direction = unscaled_direction_.data();
        ForEachIndex(block_count, side_by_side, [&](std::size_t block) {
            // No slot gathered leaves places_ empty: its data, not an element of it.
            std::size_t* const place = places_.data() + block * slots;
            for (std::size_t chunk = blocks.begin(block) / kChunk; chunk * kChunk < blocks.end(block); ++chunk) {
                std::array<double, D> fixed_sums{};
                std::vector<double> other_sums(D > 0 ? 0 : width, 0.0);
                double* const chunk_sums = D > 0 ? fixed_sums.data() : other_sums.data();
                for (std::size_t j = split.begin(chunk); j < split.end(chunk); ++j) {
                    // The projection formed again, with the bits Project gave it, from the point the
                    // sum reads anyway.
                    const double* x = point(static_cast<int>(j));
                    const double p = Projection<D>(x, direction, d);
                    const std::size_t bucket = grid(p);
                    // Every point is added, most with weight 0 or its run's: no branch on the weight.
                    const double w = bucket_weights_[bucket];
                    AddWeighted<D>(chunk_sums, w, x, d);
                    if (bucket_slots_[bucket] != kNoSlot) {
                        bucketed_[place[bucket_slots_[bucket]]++] = {p, static_cast<std::uint32_t>(j), 0};
                    }
                }
                std::copy(chunk_sums, chunk_sums + width, &partial[chunk * width]);
            }
        });
    });
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        for (std::size_t i = 0; i < width; ++i) sums[i] += partial[chunk * width + i];
    }

    ForEachIndex(slots, side_by_side, [&](std::size_t slot) {
        const std::size_t begin = gathered_[slot].first_place;
        const std::size_t end = begin + bucket_starts_[gathered_[slot].bucket + 1] - bucket_starts_[gathered_[slot].bucket];
        std::sort(bucketed_.begin() + begin, bucketed_.begin() + end, ProjectionOrder{});
    });
    for (const GatheredBucket& bucket : gathered_) {
        const std::size_t first_rank = bucket_starts_[bucket.bucket];
        const std::size_t last_rank = std::min(k, bucket_starts_[bucket.bucket + 1]);
        const Ranked* const ordered = bucketed_.begin() + bucket.first_place;
        AddRankSums(first_rank, last_rank - first_rank, [ordered](std::size_t r) { return ordered[r].index; }, sums);
    }
}

template <typename IndexOf>
void SupportOracle::AddRankSums(std::size_t first_rank, std::size_t ranks, const IndexOf& index_of, double* sums) const {
    const FixedChunks split{ranks, ChunkSize(ranks, kSmallestSumChunk, kLargestSumChunk)};
    const std::size_t chunks = split.chunks();
    const auto width = static_cast<std::size_t>(d_);
    const SumBuffers buffers = SumBuffersFor(ranks, chunks);
    // With one chunk its sums go straight into `sums`; more are combined from their partial sums in
    // chunk order.
    std::vector<double> partial(buffers.partial_sums * width, 0.0);
    WithFixedDimension(d_, [&](auto fixed) {
        constexpr int D = decltype(fixed)::value;
        const int d = D > 0 ? D : d_;
        const auto sum_chunk = [&](std::size_t chunk) {
            // The sums are the chunk's own locals while it adds (registers, for a fixed dimension), so
            // chunks side by side share no cache line. Each of kSumLanes lanes adds every kSumLanes-th
            // rank, so that consecutive ranks' adds do not wait on each other; the lanes are then added
            // in lane order.
            std::array<double, D * kSumLanes> fixed_sums{};
            std::vector<double> other_sums(D > 0 ? 0 : width * buffers.lanes, 0.0);
            double* const lanes = D > 0 ? fixed_sums.data() : other_sums.data();
            const auto add_rank = [&](double* lane, std::size_t r, std::size_t end) {
                // The points are read in rank order, all over memory: ask for one a few ranks ahead, its
                // last coordinate too (a point of d > 1 coordinates may straddle two cache lines).
                if (r + kGatherAhead < end) {
                    const double* const ahead = point(static_cast<int>(index_of(r + kGatherAhead)));
                    __builtin_prefetch(ahead);
                    __builtin_prefetch(ahead + (d - 1));
                }
                AddWeighted<D>(lane, rank_weights_[first_rank + r], point(static_cast<int>(index_of(r))), d);
            };
            const std::size_t end = split.end(chunk);
            std::size_t r = split.begin(chunk);
            for (; r + kSumLanes <= end; r += kSumLanes) {
#pragma GCC unroll 4
                for (std::size_t lane = 0; lane < kSumLanes; ++lane) add_rank(lanes + lane * width, r + lane, end);
            }
            for (; r < end; ++r) add_rank(lanes, r, end);
            for (std::size_t lane = 1; lane < buffers.lanes; ++lane) {
                for (std::size_t i = 0; i < width; ++i) lanes[i] += lanes[lane * width + i];
            }
            if (chunks == 1) {
                for (std::size_t i = 0; i < width; ++i) sums[i] += lanes[i];
            } else {
                std::copy(lanes, lanes + width, &partial[chunk * width]);
            }
        };
        ForEachIndex(chunks, ranks >= static_cast<std::size_t>(kSideBySidePoints), sum_chunk);
    });
    for (std::size_t chunk = 0; chunk < buffers.partial_sums; ++chunk) {
        for (std::size_t i = 0; i < width; ++i) sums[i] += partial[chunk * width + i];
    }
}

double SupportOracle::Lowest(const double* y, double* vertex) {
    ++calls_;
    last_near_.unit_direction.clear();
    Project(y);
    // The vertex is summed in place, before its division by the scales.
    std::fill(vertex, vertex + d_, 0.0);
    double* const sums = vertex;
    const std::size_t k = rank_weights_.size();
    const auto sum_in_order = [&](const Ranked* ordered) {
        AddRankSums(0, k, [ordered](std::size_t r) { return ordered[r].index; }, sums);
    };
    if (path_ != Path::kChunkSelection && low_ == high_) {
        // Every projection is the same (y = 0, or the points are one along y): index order is the order.
        // (The chunk selection forms no range: on equal projections its order by index is this one.)
        AddRankSums(0, k, [](std::size_t r) { return r; }, sums);
    } else if (path_ == Path::kKeyRadix) {
        AddKeyOrderSums(sums);
    } else if (path_ == Path::kRadix) {
        const std::uint64_t* const records = KeyOrder();
        AddRankSums(0, k, [records](std::size_t r) { return RecordIndex(records[r]); }, sums);
    } else if (path_ == Path::kBuckets) {
        AddBucketSums(sums);
    } else if (path_ == Path::kChunkSelection) {
        sum_in_order(ChunkSelectionOrder(y));
    } else {
        sum_in_order(SelectionOrder());
    }
    return Finish(vertex);
}

double SupportOracle::Finish(double* vertex) const {
    // The value is the vertex's projection: sum_r w[r] (x[r] . y) = (sum_r w[r] x[r]) . y, formed once
    // from the sums in place of once a rank. The vertex is then divided by the scales: as exact as
    // dividing every point first.
    double value = 0.0;
    for (int i = 0; i < d_; ++i) value += vertex[i] * unscaled_direction_[static_cast<std::size_t>(i)];
    for (int i = 0; i < d_; ++i) vertex[i] /= scales_[static_cast<std::size_t>(i)];
    return value;
}

}  // namespace kelvani
