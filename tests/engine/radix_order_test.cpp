// Both radix orders of the projections' keys against a plain sort by (projection, index): the same
// points in the same places for every rank that carries weight, on smooth and heavy-tailed clouds, on
// ties that span the passes' chunks, and on ranges too wide or too narrow for the key grid. The small
// cloud's order (least-significant digits, one thread) and the large cloud's (top buckets, side by side
// or not) are held to the same cases.
#include "engine/region/key_radix_order.h"
#include "engine/region/ranked_projection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The kept records from which the tests' large orders work in batches: the same code as the oracle's
// 2^25, on clouds a test can hold.
constexpr std::size_t kBatchedRecords = std::size_t{1} << 20;

using kelvani::RankedProjection;

struct RadixCase {
    const char* name;
    std::size_t n;
    std::size_t k;
    // The projection of record j, from a random draw u in [0, 1).
    double (*projection)(std::size_t j, double u);
};

void PrintTo(const RadixCase& c, std::ostream* out) { *out << c.name; }

// The case's projections in index order, their range, and the order a plain sort gives them.
class RadixOrderTest : public ::testing::TestWithParam<RadixCase> {
protected:
    void SetUp() override {
        const RadixCase& c = GetParam();
        std::mt19937_64 bits(c.n);
        std::uniform_real_distribution<double> uniform;
        given_.resize(c.n);
        for (std::size_t j = 0; j < c.n; ++j) given_[j] = {c.projection(j, uniform(bits)), static_cast<std::uint32_t>(j), 0};
        low_ = high_ = given_[0].projection;
        for (const RankedProjection& r : given_) {
            low_ = std::min(low_, r.projection);
            high_ = std::max(high_, r.projection);
        }
        expected_ = given_;
        std::sort(expected_.begin(), expected_.end(), kelvani::Before);
        const kelvani::ProjectionKey key(low_, high_);
        keys_.resize(c.n);
        for (std::size_t j = 0; j < c.n; ++j) keys_[j] = key(given_[j].projection);
    }

    double ProjectionOf(std::uint32_t j) const { return given_[j].projection; }

    std::vector<RankedProjection> given_;
    double low_ = 0.0;
    double high_ = 0.0;
    std::vector<RankedProjection> expected_;
    std::vector<std::uint32_t> keys_;
};

TEST_P(RadixOrderTest, OfASmallCloudPutsEveryWeightedRankWhereAPlainSortDoes) {
    const RadixCase& c = GetParam();
    std::vector<std::uint64_t> records(c.n), scratch(c.n);
    for (std::size_t j = 0; j < c.n; ++j) records[j] = (static_cast<std::uint64_t>(keys_[j]) << 32) | j;
    std::vector<std::uint32_t> counts;
    const std::uint64_t* ordered = kelvani::SmallKeyRadixOrder(
        records.data(), scratch.data(), c.n, c.k, [&](std::uint32_t j) { return ProjectionOf(j); }, counts);
    for (std::size_t r = 0; r < c.k; ++r) ASSERT_EQ(kelvani::RecordIndex(ordered[r]), expected_[r].index) << "rank " << r;
}

TEST_P(RadixOrderTest, OfALargeCloudPutsEveryWeightedRankWhereAPlainSortDoes) {
    const RadixCase& c = GetParam();
    for (const bool side_by_side : {false, true}) {
        kelvani::UnfilledBuffer<std::uint64_t> room;
        // The keys counted by chunk and top bucket, as the oracle counts them while it forms them.
        const kelvani::FixedChunks chunks = kelvani::KeyRadixChunks(c.n);
        const std::size_t buckets = kelvani::KeyRadixBuckets(c.n);
        std::vector<std::uint32_t> counts(chunks.chunks() * buckets, 0u);
        for (std::size_t j = 0; j < c.n; ++j) ++counts[(j / chunks.size) * buckets + (keys_[j] >> kelvani::KeyRadixShift(c.n))];
        // Each bucket handed on must be in its final order then, and the buckets must cover the
        // weighted ranks once each, from rank 0 on.
        std::mutex handed_lock;
        std::vector<std::pair<std::size_t, std::size_t>> handed;  // first rank, count
        std::size_t misplaced = 0;
        kelvani::KeyRadixOrder(
            keys_.data(), c.n, c.k, [&](std::uint32_t j) { return ProjectionOf(j); }, side_by_side, room, counts,
            [&](std::size_t bucket, std::size_t first_rank, const std::uint64_t* bucket_records, std::size_t count) {
                std::size_t wrong = 0;
                for (std::size_t r = 0; r < count && first_rank + r < c.k; ++r) {
                    wrong += kelvani::RecordIndex(bucket_records[r]) != expected_[first_rank + r].index ? 1 : 0;
                }
                const std::lock_guard<std::mutex> hold(handed_lock);
                EXPECT_LT(bucket, kelvani::KeyRadixBuckets(c.n));
                handed.emplace_back(first_rank, count);
                misplaced += wrong;
            },
            kBatchedRecords);
        EXPECT_EQ(misplaced, 0u) << (side_by_side ? "side by side" : "one thread");
        std::sort(handed.begin(), handed.end());
        std::size_t next = 0;
        for (const auto& [first_rank, count] : handed) {
            EXPECT_EQ(first_rank, next);
            next = first_rank + count;
        }
        EXPECT_GE(next, c.k);
        // Only the top buckets up to the last weighted rank are kept (the rest overwrite a slot per
        // chunk past them): on smooth data with few ranks weighted, far fewer records than points;
        // past kBatchedRecords of them, half at a time.
        EXPECT_LE(room.size, kelvani::MostKeyRadixRecords(c.n));
        if (10 * c.k <= c.n) {
            EXPECT_LT(room.size, c.n / 2);
        }
        if (c.k >= kBatchedRecords) {
            EXPECT_LT(room.size, c.n * 6 / 10);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clouds, RadixOrderTest,
    ::testing::Values(
        RadixCase{"one record", 1, 1, [](std::size_t, double u) { return u; }},
        RadixCase{"smooth, small", 300, 297, [](std::size_t, double u) { return std::log(u / (1.0 - u)); }},
        RadixCase{"smooth, several chunks", 70000, 69990, [](std::size_t, double u) { return std::tan(3.1 * (u - 0.5)); }},
        RadixCase{"a tenth weighted", 60000, 6000, [](std::size_t, double u) { return std::log(u / (1.0 - u)); }},
        // Past kBatchedRecords kept records the top buckets are ordered in two batches.
        RadixCase{"smooth, in batches", 1200000, 1100000, [](std::size_t, double u) { return std::log(u / (1.0 - u)); }},
        // Heavy tails crowd most points into a few top buckets, some past the counted size.
        RadixCase{"heavy tails", 300000, 300000, [](std::size_t, double u) { return std::pow(u, -3.0) * (u < 0.5 ? -1.0 : 1.0); }},
        // Forty values: runs of equal keys thousands long, crossing every chunk boundary.
        RadixCase{"ties across chunks", 50000, 50000, [](std::size_t, double u) { return std::floor(40.0 * u) - 7.0; }},
        RadixCase{"all equal", 20000, 12000, [](std::size_t, double) { return 2.5; }},
        // One far point squeezes the rest onto one key: the run sort alone orders them.
        RadixCase{"one outlier", 40000, 40000, [](std::size_t j, double u) { return j == 17 ? 1e300 : u; }},
        RadixCase{"range wider than a double", 5000, 5000,
                  [](std::size_t j, double u) { return (j % 2 == 0 ? 1.0 : -1.0) * std::numeric_limits<double>::max() * u; }},
        RadixCase{"subnormal range", 5000, 4000,
                  [](std::size_t, double u) { return std::numeric_limits<double>::denorm_min() * std::floor(64.0 * u); }}),
    [](const ::testing::TestParamInfo<RadixCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

}  // namespace
