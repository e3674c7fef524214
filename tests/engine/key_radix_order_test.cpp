// The radix order of keys alone against a plain sort of the projections by (projection, index): the same points in
// the same places for every rank that carries weight, on smooth and heavy-tailed clouds, on ties that
// span the passes' chunks, and on ranges too wide or too narrow for the key grid, side by side or not.
#include "engine/region/key_radix_order.h"
#include "engine/region/ranked_projection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using kelvani::RankedProjection;

struct RadixCase {
    const char* name;
    std::size_t n;
    std::size_t k;
    // The projection of record j, from a random draw u in [0, 1).
    double (*projection)(std::size_t j, double u);
};

void PrintTo(const RadixCase& c, std::ostream* out) { *out << c.name; }

class KeyRadixOrderTest : public ::testing::TestWithParam<RadixCase> {};

TEST_P(KeyRadixOrderTest, PutsEveryWeightedRankWhereAPlainSortDoes) {
    const RadixCase& c = GetParam();
    std::mt19937_64 bits(c.n);
    std::uniform_real_distribution<double> uniform;
    std::vector<RankedProjection> given(c.n);
    for (std::size_t j = 0; j < c.n; ++j) given[j] = {c.projection(j, uniform(bits)), static_cast<std::uint32_t>(j), 0};
    double low = given[0].projection, high = low;
    for (const RankedProjection& r : given) {
        low = std::min(low, r.projection);
        high = std::max(high, r.projection);
    }
    const kelvani::ProjectionKey key(low, high);
    std::vector<std::uint32_t> keys(c.n);
    for (std::size_t j = 0; j < c.n; ++j) keys[j] = key(given[j].projection);
    std::vector<RankedProjection> expected = given;
    std::sort(expected.begin(), expected.end(), kelvani::Before);

    for (const bool side_by_side : {false, true}) {
        std::vector<std::uint64_t> records(c.n);
        std::vector<std::uint32_t> counts;
        kelvani::KeyRadixOrder(keys.data(), c.n, c.k, [&](std::uint32_t j) { return given[j].projection; }, side_by_side,
                            records.data(), counts);
        for (std::size_t r = 0; r < c.k; ++r) {
            ASSERT_EQ(kelvani::RecordIndex(records[r]), expected[r].index) << "rank " << r << (side_by_side ? ", side by side" : "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clouds, KeyRadixOrderTest,
    ::testing::Values(
        RadixCase{"one record", 1, 1, [](std::size_t, double u) { return u; }},
        RadixCase{"smooth, small", 300, 297, [](std::size_t, double u) { return std::log(u / (1.0 - u)); }},
        RadixCase{"smooth, several chunks", 70000, 69990, [](std::size_t, double u) { return std::tan(3.1 * (u - 0.5)); }},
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
