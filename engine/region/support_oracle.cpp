// The oracle's three passes: the projections along y, the order of the weighted ranks (a radix order of
// all ranks when the weights change at many ranks; else a selection per run of equal weights on small
// clouds, and on large ones each chunk's k smallest when few ranks carry weight, or buckets of the
// projections' range), and the weighted sums. Every pass works in fixed chunks
// combined in chunk order, so the answer is the same for any thread count.

#include "engine/region/support_oracle.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <limits>
#include <utility>

#include <tbb/parallel_for.h>

#include "engine/common/solve_limits.h"
#include "engine/region/radix_order.h"
#include "engine/region/side_by_side.h"
#include "geometry/fixed_dimension.h"
#include "kelvani/legacy/error.h"

namespace kelvani {
namespace {

// Ranks summed per chunk of the vertex sum; fixed, so that the sum's rounding does not depend on the
// number of threads.
constexpr std::size_t kSumChunk = 8192;
// How many ranks ahead the vertex sum asks for the point it will read.
constexpr std::size_t kGatherAhead = 24;
// Past this many runs of equal weights, one radix order of all ranks is cheaper than a selection per
// run.
constexpr std::size_t kMaxSelectedRuns = 24;
// From this many points the order is found by buckets (BucketOrder): points per chunk of the
// bucket passes, points per bucket on average, and a cap on the buckets.
constexpr int kBucketPoints = 4096;
constexpr std::size_t kChunk = 16384;
constexpr std::size_t kPointsPerBucket = 16;
constexpr std::size_t kMostBuckets = 1 << 13;
// When at most this share of the points carries weight (geometrical weights, small zonoid and ECH*
// alphas), each chunk selects its own smallest k and only those are ordered.
constexpr std::size_t kFewWeightedShare = 64;

// Runs f(chunk) for every chunk, side by side or one after the other: what each chunk computes is
// fixed by the chunks, not by the threads.
template <typename F>
void ForEachChunk(std::size_t chunks, bool side_by_side, const F& f) {
    ForEachIndex(chunks, side_by_side, f);
}

std::size_t Chunks(std::size_t count) { return (count + kChunk - 1) / kChunk; }

}  // namespace

SupportOracle::SupportOracle(int d, const double* points, std::vector<double> scales,
                             const std::vector<double>& ascending_weights)
    : d_(d),
      n_(static_cast<int>(ascending_weights.size())),
      points_(points),
      scales_(std::move(scales)),
      unscaled_direction_(scales_.size()) {
    if (d < 1 || n_ < 1 || points_ == nullptr || scales_.size() != static_cast<std::size_t>(d)) {
        throw Error("the support oracle needs n >= 1 points of d >= 1 coordinates, d scales and one weight per point");
    }
    // The largest norm of a scaled point, chunk by chunk side by side: a maximum, so the same for any split.
    const std::size_t chunks = (static_cast<std::size_t>(n_) + kChunk - 1) / kChunk;
    std::vector<double> largest(chunks, 0.0);
    ForEachChunk(chunks, SideBySide(), [&](std::size_t chunk) {
        for (std::size_t j = chunk * kChunk; j < std::min(static_cast<std::size_t>(n_), (chunk + 1) * kChunk); ++j) {
            double squares = 0.0;
            for (int i = 0; i < d; ++i) {
                const double x = point(static_cast<int>(j))[i] / scales_[static_cast<std::size_t>(i)];
                squares += x * x;
            }
            largest[chunk] = std::max(largest[chunk], squares);
        }
    });
    radius_ = std::sqrt(*std::max_element(largest.begin(), largest.end()));
    for (auto w = ascending_weights.rbegin(); w != ascending_weights.rend() && *w > 0.0; ++w) {
        if (!rank_weights_.empty() && *w != rank_weights_.back()) run_ends_.push_back(rank_weights_.size());
        rank_weights_.push_back(*w);
    }
    run_ends_.push_back(rank_weights_.size());
    ranked_.Reserve(static_cast<std::size_t>(n_));
}

std::size_t SupportOracle::BufferBytes(std::size_t n) {
    return BytesOf(n, sizeof(double) + 2 * sizeof(Ranked) + sizeof(std::uint32_t));
}

bool SupportOracle::SideBySide() const { return n_ >= kSideBySidePoints; }

void SupportOracle::Project(const double* y) {
    // (a / s) . y = a . (y / s) exactly: a power of two moves no digit.
    for (int i = 0; i < d_; ++i) unscaled_direction_[static_cast<std::size_t>(i)] = y[i] / scales_[static_cast<std::size_t>(i)];
    const double* const direction = unscaled_direction_.data();
    const std::size_t chunks = Chunks(ranked_count());
    lows_.resize(chunks);
    highs_.resize(chunks);
    WithFixedDimension(d_, [&](auto fixed) {
        constexpr int D = decltype(fixed)::value;
        const int d = D > 0 ? D : d_;
        ForEachChunk(chunks, SideBySide(), [&](std::size_t chunk) {
            const int begin = static_cast<int>(chunk * kChunk);
            const int end = static_cast<int>(std::min(ranked_count(), (chunk + 1) * kChunk));
            double low = std::numeric_limits<double>::infinity();
            double high = -low;
            for (int j = begin; j < end; ++j) {
                const double* x = point(j);
                double p = 0.0;
                for (int i = 0; i < d; ++i) p += x[i] * direction[i];
                ranked_[static_cast<std::size_t>(j)] = {p, static_cast<std::uint32_t>(j), 0};
                low = std::min(low, p);
                high = std::max(high, p);
            }
            lows_[chunk] = low;
            highs_[chunk] = high;
        });
    });
    low_ = *std::min_element(lows_.begin(), lows_.end());
    high_ = *std::max_element(highs_.begin(), highs_.end());
}

// Puts the weighted ranks in place, in ranked_ or (large clouds) in bucketed_: the k smallest
// projections first, every run of equal weights holding exactly the projections of its ranks.
void SupportOracle::Order() {
    if (run_ends_.size() > kMaxSelectedRuns && rank_weights_.size() * kFewWeightedShare > ranked_count()) {
        FullOrder();
        return;
    }
    if (n_ >= kBucketPoints && rank_weights_.size() > 1) {
        if (rank_weights_.size() * kFewWeightedShare <= ranked_count()) {
            ChunkSelectionOrder();
        } else {
            BucketOrder();
        }
        return;
    }
    ordered_ = ranked_.begin();
    const auto by_rank = [](const Ranked& a, const Ranked& b) { return Before(a, b); };
    Ranked* const begin = ranked_.begin();
    const std::size_t k = rank_weights_.size();
    if (k < ranked_count()) std::nth_element(begin, begin + k, begin + ranked_count(), by_rank);
    if (run_ends_.size() <= kMaxSelectedRuns) {
        std::size_t start = 0;
        for (std::size_t run = 0; run + 1 < run_ends_.size(); ++run) {
            std::nth_element(begin + start, begin + run_ends_[run], begin + k, by_rank);
            start = run_ends_[run];
        }
    } else {
        std::sort(begin, begin + k, by_rank);
    }
}

// The order of every rank, for weights that change at many ranks.
void SupportOracle::FullOrder() {
    bucketed_.Reserve(ranked_count());
    ordered_ = RadixOrder(ranked_.begin(), bucketed_.begin(), ranked_count(), rank_weights_.size(), low_, high_,
                          SideBySide(), counts_);
}

// The order of a large cloud of few weighted ranks: each chunk's k smallest, found side by side,
// hold the k smallest of all; those candidates alone are ordered.
void SupportOracle::ChunkSelectionOrder() {
    const std::size_t n = ranked_count();
    const std::size_t k = rank_weights_.size();
    const std::size_t chunks = Chunks(n);
    const auto by_rank = [](const Ranked& a, const Ranked& b) { return Before(a, b); };
    bucketed_.Reserve(chunks * k);
    std::vector<std::size_t> kept(chunks);
    ForEachChunk(chunks, SideBySide(), [&](std::size_t chunk) {
        Ranked* const begin = ranked_.begin() + chunk * kChunk;
        Ranked* const end = ranked_.begin() + std::min(n, (chunk + 1) * kChunk);
        const std::size_t count = std::min<std::size_t>(k, static_cast<std::size_t>(end - begin));
        if (count < static_cast<std::size_t>(end - begin)) std::nth_element(begin, begin + count, end, by_rank);
        std::copy(begin, begin + count, bucketed_.begin() + chunk * k);
        kept[chunk] = count;
    });
    // The candidates packed in chunk order, then ordered as a small cloud is.
    Ranked* const begin = bucketed_.begin();
    std::size_t packed = 0;
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        std::copy_n(begin + chunk * k, kept[chunk], begin + packed);
        packed += kept[chunk];
    }
    std::nth_element(begin, begin + k, begin + packed, by_rank);
    std::sort(begin, begin + k, by_rank);
    ordered_ = begin;
}

// The order of a large cloud by buckets of equal width in the projections' range: the points of the
// buckets that hold the weighted ranks are gathered in projection order of their buckets (and index
// order inside each, chunk by chunk, so the result does not depend on the threads), and a bucket is
// sorted only when its weighted ranks span more than one run of equal weights.
void SupportOracle::BucketOrder() {
    const std::size_t n = ranked_count();
    const std::size_t k = rank_weights_.size();
    const std::size_t chunks = Chunks(n);
    const bool side_by_side = SideBySide();
    const std::size_t buckets = std::min<std::size_t>(kMostBuckets, n / kPointsPerBucket);
    const auto chunk_range = [&](std::size_t chunk) {
        return std::pair<std::size_t, std::size_t>(chunk * kChunk, std::min(n, (chunk + 1) * kChunk));
    };

    const double low = low_;
    const double high = high_;
    // Monotone in the projection, so the buckets follow the projections' order.
    const double scale = high > low ? static_cast<double>(buckets) / (high - low) : 0.0;
    const auto bucket_of = [&](double p) {
        return std::min(buckets - 1, static_cast<std::size_t>((p - low) * scale));
    };

    counts_.assign(chunks * buckets, 0);
    ForEachChunk(chunks, side_by_side, [&](std::size_t chunk) {
        const auto [begin, end] = chunk_range(chunk);
        std::uint32_t* count = &counts_[chunk * buckets];
        for (std::size_t j = begin; j < end; ++j) ++count[bucket_of(ranked_[j].projection)];
    });
    // Bucket sizes, the starts up to the bucket that holds rank k - 1, then each chunk's place in
    // each of those buckets.
    bucket_starts_.assign(buckets + 1, 0);
    ForEachChunk(buckets, side_by_side, [&](std::size_t bucket) {
        std::size_t total = 0;
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) total += counts_[chunk * buckets + bucket];
        bucket_starts_[bucket + 1] = total;
    });
    std::size_t last = 0;
    for (; last < buckets; ++last) {
        bucket_starts_[last + 1] += bucket_starts_[last];
        if (bucket_starts_[last + 1] >= k) break;
    }
    bucket_starts_.resize(last + 2);
    ForEachChunk(last + 1, side_by_side, [&](std::size_t bucket) {
        std::size_t place = bucket_starts_[bucket];
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            const std::size_t count = counts_[chunk * buckets + bucket];
            counts_[chunk * buckets + bucket] = static_cast<std::uint32_t>(place);
            place += count;
        }
    });
    bucketed_.Reserve(bucket_starts_.back());
    ForEachChunk(chunks, side_by_side, [&](std::size_t chunk) {
        const auto [begin, end] = chunk_range(chunk);
        std::uint32_t* place = &counts_[chunk * buckets];
        for (std::size_t j = begin; j < end; ++j) {
            const std::size_t bucket = bucket_of(ranked_[j].projection);
            if (bucket <= last) bucketed_[place[bucket]++] = ranked_[j];
        }
    });

    const auto run_of = [&](std::size_t rank) {
        return std::upper_bound(run_ends_.begin(), run_ends_.end(), rank) - run_ends_.begin();
    };
    ForEachChunk(last + 1, side_by_side, [&](std::size_t bucket) {
        const std::size_t begin = bucket_starts_[bucket];
        const std::size_t end = bucket_starts_[bucket + 1];
        if (begin == end) return;
        const bool inside_a_run = end <= k && run_of(begin) == run_of(end - 1);
        if (inside_a_run) return;
        std::sort(bucketed_.begin() + begin, bucketed_.begin() + end,
                  [](const Ranked& a, const Ranked& b) { return Before(a, b); });
    });
    ordered_ = bucketed_.begin();
}

// sum_r w[r] p[r] and sum_r w[r] x[r] over the weighted ranks, chunk by chunk; the vertex divided by
// the scales once summed (as exact as dividing every point first).
double SupportOracle::Sum(double* vertex) const {
    const std::size_t k = rank_weights_.size();
    const std::size_t chunks = (k + kSumChunk - 1) / kSumChunk;
    const std::size_t width = static_cast<std::size_t>(d_) + 1;
    std::vector<double> partial(chunks * width, 0.0);
    WithFixedDimension(d_, [&](auto fixed) {
        constexpr int D = decltype(fixed)::value;
        const int d = D > 0 ? D : d_;
        const auto sum_chunk = [&](std::size_t chunk) {
            // The sums are the chunk's own locals while it adds (registers, for a fixed dimension), so
            // chunks side by side share no cache line.
            std::array<double, D + 1> fixed_sums{};
            std::vector<double> other_sums(D > 0 ? 0 : width, 0.0);
            double* const sums = D > 0 ? fixed_sums.data() : other_sums.data();
            const std::size_t end = std::min(k, (chunk + 1) * kSumChunk);
            for (std::size_t r = chunk * kSumChunk; r < end; ++r) {
                // The points are read in rank order, all over memory: ask for one a few ranks ahead.
                if (r + kGatherAhead < end) __builtin_prefetch(point(static_cast<int>(ordered_[r + kGatherAhead].index)));
                const double w = rank_weights_[r];
                const double* x = point(static_cast<int>(ordered_[r].index));
                sums[0] += w * ordered_[r].projection;
                for (int i = 0; i < d; ++i) sums[i + 1] += w * x[i];
            }
            std::copy(sums, sums + width, &partial[chunk * width]);
        };
        ForEachChunk(chunks, k >= static_cast<std::size_t>(kSideBySidePoints), sum_chunk);
    });
    double value = 0.0;
    std::fill(vertex, vertex + d_, 0.0);
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        value += partial[chunk * width];
        for (int i = 0; i < d_; ++i) vertex[i] += partial[chunk * width + 1 + static_cast<std::size_t>(i)];
    }
    for (int i = 0; i < d_; ++i) vertex[i] /= scales_[static_cast<std::size_t>(i)];
    return value;
}

double SupportOracle::Lowest(const double* y, double* vertex) {
    ++calls_;
    Project(y);
    Order();
    return Sum(vertex);
}

}  // namespace kelvani
