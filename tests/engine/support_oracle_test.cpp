// The support oracle against the definition: min over D of a . y is the smallest weighted mean of the
// projections, the largest weight on the smallest projection, and the vertex is that weighted mean
// of the points. Each way of ordering the oracle takes (a selection per run of equal weights, one sort,
// the radix order, the radix order by keys alone, buckets, per-chunk selection) is held to a plain sort of
// every projection.
#include "engine/region/support_oracle.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/region/exact_weights.h"

namespace {

// The weights as the oracle takes them over (every one held).
kelvani::RisingWeights Unset(const std::vector<double>& weights) {
    return {0, kelvani::UnsetVector<double>(weights.begin(), weights.end())};
}

struct Reference {
    long double value = 0.0L;
    std::vector<long double> vertex;
};

// Every projection sorted (ties by index), weights from the largest down, sums in long double.
Reference Lowest(int d, const std::vector<double>& points, const std::vector<double>& ascending_weights,
                 const std::vector<double>& y) {
    const std::size_t n = ascending_weights.size();
    std::vector<std::pair<double, std::size_t>> keyed(n);
    for (std::size_t j = 0; j < n; ++j) {
        double p = 0.0;
        for (int i = 0; i < d; ++i) p += points[j * d + static_cast<std::size_t>(i)] * y[static_cast<std::size_t>(i)];
        keyed[j] = {p, j};
    }
    std::sort(keyed.begin(), keyed.end());
    Reference reference;
    reference.vertex.assign(static_cast<std::size_t>(d), 0.0L);
    for (std::size_t r = 0; r < n; ++r) {
        const long double w = ascending_weights[n - 1 - r];
        reference.value += w * keyed[r].first;
        for (int i = 0; i < d; ++i) reference.vertex[static_cast<std::size_t>(i)] += w * points[keyed[r].second * d + i];
    }
    return reference;
}

struct OracleCase {
    const char* name;
    const char* kind;
    float alpha;
    int n;
    int d;
    bool integer_grid;  // many equal projections
};

void PrintTo(const OracleCase& c, std::ostream* out) { *out << c.name; }

class SupportOracleTest : public ::testing::TestWithParam<OracleCase> {};

}  // namespace

TEST_P(SupportOracleTest, GivesTheSmallestWeightedMeanAndItsVertex) {
    const OracleCase& c = GetParam();
    std::mt19937_64 bits(static_cast<std::uint64_t>(c.n) * 31 + static_cast<std::uint64_t>(c.d));
    std::normal_distribution<double> normal;
    std::uniform_int_distribution<int> grid(-3, 3);
    std::vector<double> points(static_cast<std::size_t>(c.n * c.d));
    for (double& x : points) x = c.integer_grid ? grid(bits) : normal(bits) + 2.0;
    const std::vector<double> weights = kelvani::ExactWeights(c.kind, c.alpha, c.n, {});
    // The oracle's region is that of the points divided by the scales (column i by 2^(i-1)), which the
    // reference gets divided already.
    std::vector<double> scales(static_cast<std::size_t>(c.d));
    for (int i = 0; i < c.d; ++i) scales[static_cast<std::size_t>(i)] = std::ldexp(1.0, i - 1);
    std::vector<double> scaled = points;
    for (std::size_t j = 0; j < scaled.size(); ++j) scaled[j] /= scales[j % scales.size()];
    kelvani::SupportOracle oracle(c.d, points.data(), scales, Unset(weights));

    // The last trial asks along y = 0, where every projection is the same.
    for (int trial = 0; trial < 5; ++trial) {
        std::vector<double> y(static_cast<std::size_t>(c.d));
        for (double& v : y) v = trial == 4 ? 0.0 : c.integer_grid && trial % 2 == 0 ? grid(bits) : normal(bits);
        std::vector<double> vertex(static_cast<std::size_t>(c.d));
        const double value = oracle.Lowest(y.data(), vertex.data());
        const Reference expected = Lowest(c.d, scaled, weights, y);
        const double scale = 1.0 + std::fabs(static_cast<double>(expected.value));
        EXPECT_NEAR(value, static_cast<double>(expected.value), 1e-12 * scale) << "trial " << trial;
        // With tied projections several vertices attain the minimum: the vertex must attain it.
        double at_vertex = 0.0;
        for (int i = 0; i < c.d; ++i) at_vertex += vertex[static_cast<std::size_t>(i)] * y[static_cast<std::size_t>(i)];
        EXPECT_NEAR(at_vertex, static_cast<double>(expected.value), 1e-11 * scale) << "trial " << trial;
        if (!c.integer_grid) {
            for (int i = 0; i < c.d; ++i) {
                EXPECT_NEAR(vertex[static_cast<std::size_t>(i)], static_cast<double>(expected.vertex[static_cast<std::size_t>(i)]), 1e-11 * scale);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SupportOracleTest,
    ::testing::Values(
        OracleCase{"selection per run, zonoid", "zonoid", 0.37f, 500, 3, false},
        OracleCase{"one sort, ECH", "ECH", 0.1f, 300, 4, false},
        OracleCase{"radix order, ECH", "ECH", 0.1f, 3000, 4, false},
        OracleCase{"radix order, tied grid", "ECH*", 0.5f, 3000, 2, true},
        OracleCase{"radix order, tied grid of many points", "ECH", 0.25f, 40000, 3, true},
        OracleCase{"key radix order, ECH", "ECH", 0.2f, 60000, 3, false},
        OracleCase{"key radix order, tied grid", "ECH*", 0.4f, 60000, 2, true},
        OracleCase{"buckets, zonoid runs", "zonoid", 0.3f, 50000, 2, false},
        OracleCase{"buckets, zonoid on a tied grid", "zonoid", 0.45f, 40000, 3, true},
        OracleCase{"chunk selection, geometrical", "geometrical", 0.9f, 80000, 3, false},
        OracleCase{"chunk selection, tied grid", "geometrical", 0.95f, 40000, 2, true},
        OracleCase{"one point of weight", "manual", 0.5f, 30000, 5, false}),
    [](const ::testing::TestParamInfo<OracleCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// Every weighted rank among the leading few thousand points, in random order, so that the first chunk
// alone holds them: its selection, which cuts its candidates back whenever they fill, must keep exactly
// its k smallest, not merely the most extreme of them.
TEST(SupportOracle, ChunkSelectionKeepsEveryWeightedRankOfOneChunk) {
    constexpr int d = 2;
    constexpr int n = 70000;
    std::mt19937_64 bits(5);
    std::normal_distribution<double> normal;
    std::vector<double> points(static_cast<std::size_t>(n * d));
    for (int j = 0; j < n; ++j) {
        points[static_cast<std::size_t>(j * d)] = normal(bits) - (j < n / 8 ? 100.0 : 0.0);
        points[static_cast<std::size_t>(j * d + 1)] = normal(bits);
    }
    const std::vector<double> weights = kelvani::ExactWeights("geometrical", 0.97f, n, {});
    kelvani::SupportOracle oracle(d, points.data(), {1.0, 1.0}, Unset(weights));
    for (const std::vector<double>& y : {std::vector<double>{1.0, 0.0}, std::vector<double>{1.0, 0.3}}) {
        std::vector<double> vertex(d);
        const double value = oracle.Lowest(y.data(), vertex.data());
        const Reference expected = Lowest(d, points, weights, y);
        EXPECT_NEAR(value, static_cast<double>(expected.value), 1e-12 * std::fabs(static_cast<double>(expected.value)));
        for (int i = 0; i < d; ++i) {
            EXPECT_NEAR(vertex[static_cast<std::size_t>(i)], static_cast<double>(expected.vertex[static_cast<std::size_t>(i)]),
                        1e-12 * (1.0 + std::fabs(static_cast<double>(expected.vertex[static_cast<std::size_t>(i)]))));
        }
    }
}

// The key radix order keys its projections, and the buckets of zonoid weights count them, on the range
// of an evenly spread sample of them. With the points of odd index a hundred units out, a sample of even
// stride sees none of them and keys or counts them all again on the whole range, as it does when the
// points of even index are all one point (a sample of one value); on one bell-shaped cloud a few points
// fall outside the sample's range and share its end keys or buckets. Either way every point must take
// its place by projection.
TEST(SupportOracle, SampledOrdersHoldPointsOutsideTheirSamplesRange) {
    constexpr int d = 3;
    constexpr int n = 60000;
    std::mt19937_64 bits(11);
    std::normal_distribution<double> normal;
    enum class Cloud { kOddOnesFar, kEvenOnesOnePoint, kOneBell };
    struct Kind {
        const char* name;
        float alpha;
    };
    for (const Kind kind : {Kind{"ECH", 0.2f}, Kind{"zonoid", 0.3f}}) {
        for (const Cloud cloud : {Cloud::kOddOnesFar, Cloud::kEvenOnesOnePoint, Cloud::kOneBell}) {
            std::vector<double> points(static_cast<std::size_t>(n * d));
            for (std::size_t j = 0; j < points.size(); ++j) {
                const bool odd = (j / d) % 2 == 1;
                points[j] = cloud == Cloud::kEvenOnesOnePoint && !odd ? 1.0 : normal(bits) + (cloud == Cloud::kOddOnesFar && odd ? 100.0 : 0.0);
            }
            const std::vector<double> weights = kelvani::ExactWeights(kind.name, kind.alpha, n, {});
            kelvani::SupportOracle oracle(d, points.data(), {1.0, 1.0, 1.0}, Unset(weights));
            const std::vector<double> y = {0.6, -0.3, 0.2};
            std::vector<double> vertex(d);
            const double value = oracle.Lowest(y.data(), vertex.data());
            const Reference expected = Lowest(d, points, weights, y);
            const int name = static_cast<int>(cloud);
            EXPECT_NEAR(value, static_cast<double>(expected.value), 1e-12 * (1.0 + std::fabs(static_cast<double>(expected.value))))
                << kind.name << ", cloud " << name;
            for (int i = 0; i < d; ++i) {
                EXPECT_NEAR(vertex[static_cast<std::size_t>(i)], static_cast<double>(expected.vertex[static_cast<std::size_t>(i)]),
                            1e-11 * (1.0 + std::fabs(static_cast<double>(expected.vertex[static_cast<std::size_t>(i)]))))
                    << kind.name << ", cloud " << name;
            }
        }
    }
}

// A large cloud of few weighted ranks keeps, at every call, each chunk's smallest projections: a
// nearby direction (of any length) is answered from them alone exactly as a whole call answers it, bit
// for bit, and a direction too far from the call's is refused. Directions are drawn at every distance,
// many of them just inside the accepted one, where a gap taken too wide would let a point that was not
// kept into the weighted ranks; and whole calls far from the last one (whose candidates start the
// chunks' selection) hold to every projection sorted. Weights of many weighted ranks keep no
// neighbourhood.
TEST(SupportOracle, NeighbourhoodAnswersNearbyDirectionsAsAWholeCallDoes) {
    constexpr int d = 3;
    constexpr int n = 70000;
    std::mt19937_64 bits(23);
    std::normal_distribution<double> normal;
    std::vector<double> points(static_cast<std::size_t>(n * d));
    for (double& x : points) x = normal(bits);
    const std::vector<double> weights = kelvani::ExactWeights("geometrical", 0.9f, n, {});
    kelvani::SupportOracle oracle(d, points.data(), {1.0, 1.0, 1.0}, Unset(weights));
    const std::vector<double> y0 = {0.6, -0.3, 0.74};
    std::vector<double> vertex(d);
    oracle.Lowest(y0.data(), vertex.data());
    const kelvani::Neighbourhood near = oracle.TakeNeighbourhood();
    ASSERT_FALSE(near.empty());
    ASSERT_GT(near.gap, 0.0);
    ASSERT_LT(near.points.size(), static_cast<std::size_t>(n / 4));

    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    int answered = 0;
    int refused = 0;
    for (int trial = 0; trial < 400; ++trial) {
        // At distances from far beyond the accepted one to far within it.
        const double apart = near.gap / (2.0 * oracle.radius()) * std::pow(10.0, unit(bits) * 2.0);
        std::vector<double> y(d);
        double length = 0.0;
        for (double& x : y) {
            x = unit(bits);
            length += x * x;
        }
        const double stretch = trial % 3 == 0 ? 0.01 : trial % 3 == 1 ? 1.0 : 300.0;
        for (int i = 0; i < d; ++i) {
            y[static_cast<std::size_t>(i)] =
                stretch * (y0[static_cast<std::size_t>(i)] + apart * y[static_cast<std::size_t>(i)] / std::sqrt(length));
        }
        std::vector<double> near_vertex(d);
        double near_value = 0.0;
        if (!oracle.LowestNear(near, y.data(), near_vertex.data(), near_value)) {
            // A whole call far from the last one, which starts its chunks from the last one's
            // candidates, against every projection sorted.
            if (++refused % 8 == 0) {
                const double whole_value = oracle.Lowest(y.data(), near_vertex.data());
                const Reference expected = Lowest(d, points, weights, y);
                ASSERT_NEAR(whole_value, static_cast<double>(expected.value), 1e-12 * stretch) << "trial " << trial;
                for (int i = 0; i < d; ++i) {
                    ASSERT_NEAR(near_vertex[static_cast<std::size_t>(i)],
                                static_cast<double>(expected.vertex[static_cast<std::size_t>(i)]), 1e-12)
                        << "trial " << trial;
                }
            }
            continue;
        }
        ++answered;
        std::vector<double> whole_vertex(d);
        const double whole_value = oracle.Lowest(y.data(), whole_vertex.data());
        ASSERT_EQ(near_value, whole_value) << "trial " << trial;
        ASSERT_EQ(near_vertex, whole_vertex) << "trial " << trial;
    }
    EXPECT_GT(answered, 50);
    EXPECT_GT(refused, 50);
    EXPECT_EQ(oracle.near_calls(), answered);

    kelvani::SupportOracle zonoid(d, points.data(), {1.0, 1.0, 1.0}, kelvani::ExactRisingWeights("zonoid", 0.5f, n, {}));
    zonoid.Lowest(y0.data(), vertex.data());
    const kelvani::Neighbourhood none = zonoid.TakeNeighbourhood();
    EXPECT_TRUE(none.empty());
    double value = 0.0;
    EXPECT_FALSE(zonoid.LowestNear(none, y0.data(), vertex.data(), value));
}
