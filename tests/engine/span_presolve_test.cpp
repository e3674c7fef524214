// The span presolve: the dimension it finds for clouds of every flat shape (and for thin ones, which
// are not flat), the coordinates it gives (an orthonormal basis whose flat holds the points, the cloud
// spread alike along every axis), and the same numbers for any thread count.
#include "engine/solve/span_presolve.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

namespace {

using kelvani::CloudSpan;
using kelvani::FindSpan;
using kelvani::SolveLimits;
using kelvani::SpanCoordinates;

struct Cloud {
    int d = 0;
    std::vector<double> points;  // point after point
    std::size_t n() const { return points.size() / static_cast<std::size_t>(d); }
    const double* point(std::size_t j) const { return &points[j * static_cast<std::size_t>(d)]; }
};

double Radius(const Cloud& cloud) {
    double radius = 0.0;
    for (std::size_t j = 0; j < cloud.n(); ++j) {
        double squares = 0.0;
        for (int i = 0; i < cloud.d; ++i) squares += cloud.point(j)[i] * cloud.point(j)[i];
        radius = std::max(radius, std::sqrt(squares));
    }
    return radius;
}

CloudSpan SpanOf(const Cloud& cloud) {
    SolveLimits limits;
    return FindSpan(cloud.d, cloud.points.data(), cloud.n(), std::vector<double>(static_cast<std::size_t>(cloud.d), 1.0),
                    Radius(cloud), limits);
}

// n points base + sum_s t_s e_s on a flat of `spanned` random directions, each coordinate moved by up
// to `noise` times 1.
Cloud Flat(int d, int n, int spanned, const std::vector<double>& base, double noise, std::uint64_t seed) {
    std::mt19937_64 bits(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<std::vector<double>> directions(static_cast<std::size_t>(spanned), std::vector<double>(static_cast<std::size_t>(d)));
    for (auto& e : directions) for (double& x : e) x = uniform(bits);
    Cloud cloud{d, {}};
    for (int j = 0; j < n; ++j) {
        std::vector<double> p = base;
        for (const auto& e : directions) {
            const double t = uniform(bits);
            for (int i = 0; i < d; ++i) p[static_cast<std::size_t>(i)] += t * e[static_cast<std::size_t>(i)];
        }
        for (double& x : p) x += noise * uniform(bits);
        cloud.points.insert(cloud.points.end(), p.begin(), p.end());
    }
    return cloud;
}

std::vector<double> Constant(int d, double value) { return std::vector<double>(static_cast<std::size_t>(d), value); }

struct ShapeCase {
    const char* name;
    Cloud cloud;
    bool well_spread;
    bool on_affine_hull;
    int k;  // the coordinates' dimension
};

void PrintTo(const ShapeCase& shape, std::ostream* out) { *out << shape.name; }

Cloud Shares(int d, int n) {
    std::mt19937_64 bits(3);
    std::exponential_distribution<double> exponential;
    Cloud cloud{d, {}};
    for (int j = 0; j < n; ++j) {
        std::vector<double> p(static_cast<std::size_t>(d));
        double total = 0.0;
        for (double& x : p) total += x = exponential(bits);
        for (double& x : p) cloud.points.push_back(x / total);
    }
    return cloud;
}

Cloud Repeated(int d, int n) {
    Cloud cloud{d, {}};
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < d; ++i) cloud.points.push_back(0.5 + 0.1 * i);
    }
    return cloud;
}

std::vector<ShapeCase> Shapes() {
    return {
        {"spread", Flat(3, 200, 3, Constant(3, 0.2), 0.0, 1), true, false, 3},
        {"hyperplane_through_the_origin", Flat(4, 80, 3, Constant(4, 0.0), 0.0, 2), false, false, 3},
        {"shares_summing_to_one", Shares(5, 90), false, true, 4},
        {"line_beside_the_origin", Flat(6, 50, 1, Constant(6, 2.0), 0.0, 4), false, true, 1},
        {"one_point_repeated", Repeated(4, 30), false, true, 0},
        {"fewer_points_than_dimensions", Flat(1000, 3, 2, Constant(1000, 1.0), 0.0, 5), false, true, 2},
        // 1e-12 of the cloud's size thick: not flat in double precision, but far from spread alike.
        {"slab_of_a_millionth_of_a_millionth", Flat(4, 80, 3, Constant(4, 0.0), 1e-12, 6), false, false, 4},
        // A few roundings thick: as flat as the data can say.
        {"slab_within_the_rounding", Flat(4, 80, 3, Constant(4, 0.0), 1e-17, 7), false, false, 3},
    };
}

class SpanOfShapes : public ::testing::TestWithParam<ShapeCase> {};

}  // namespace

TEST_P(SpanOfShapes, FindsTheDimensionAndAFlatThatHoldsThePoints) {
    const ShapeCase& shape = GetParam();
    const CloudSpan span = SpanOf(shape.cloud);
    ASSERT_EQ(span.well_spread, shape.well_spread);
    if (shape.well_spread) return;
    EXPECT_EQ(span.on_affine_hull(), shape.on_affine_hull);
    const SpanCoordinates& coordinates = span.coordinates;
    ASSERT_EQ(coordinates.k, shape.k);
    const auto d = static_cast<std::size_t>(coordinates.d);
    const auto k = static_cast<std::size_t>(coordinates.k);
    // An orthonormal basis, orthogonal to the offset direction.
    for (std::size_t l = 0; l < k; ++l) {
        for (std::size_t m = 0; m <= l; ++m) {
            double dot = 0.0;
            for (std::size_t i = 0; i < d; ++i) dot += coordinates.basis[l * d + i] * coordinates.basis[m * d + i];
            EXPECT_NEAR(dot, l == m ? 1.0 : 0.0, 1e-12) << l << ", " << m;
        }
        if (span.on_affine_hull()) {
            double dot = 0.0;
            for (std::size_t i = 0; i < d; ++i) dot += coordinates.basis[l * d + i] * span.offset_direction[i];
            EXPECT_NEAR(dot, 0.0, 1e-12);
        }
    }
    // Every point lies on the flat, at its coordinates, within the noise the cloud was made with; the
    // coordinates spread with unit root mean square along every axis.
    const double radius = Radius(shape.cloud);
    std::vector<double> mean_square(k, 0.0);
    for (std::size_t j = 0; j < shape.cloud.n(); ++j) {
        const std::vector<double> z = coordinates.Coordinates(shape.cloud.point(j));
        const std::vector<double> back = coordinates.Point(z.data());
        double distance = 0.0;
        for (std::size_t i = 0; i < d; ++i) distance += (back[i] - shape.cloud.point(j)[i]) * (back[i] - shape.cloud.point(j)[i]);
        EXPECT_LE(std::sqrt(distance), 1e-11 * radius) << "point " << j;
        for (std::size_t l = 0; l < k; ++l) mean_square[l] += z[l] * z[l] / static_cast<double>(shape.cloud.n());
    }
    // About the origin the mean squares are those of the linear span's axes (a hull's include its
    // centre's). On a slab of very unlike spreads, plain inner products keep only a few digits of the
    // thin axis (the span region carries them in twice the precision).
    if (!span.on_affine_hull() && coordinates.SpreadRatio() < 1e3) {
        for (std::size_t l = 0; l < k; ++l) EXPECT_NEAR(mean_square[l], 1.0, 1e-6) << "axis " << l;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SpanOfShapes, ::testing::ValuesIn(Shapes()),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// The shares' hull lies 1/sqrt(d) from the origin, along (1, ..., 1).
TEST(SpanPresolve, TheSharesHullLiesItsDistanceFromTheOrigin) {
    const CloudSpan span = SpanOf(Shares(5, 90));
    ASSERT_TRUE(span.on_affine_hull());
    EXPECT_NEAR(span.offset, 1.0 / std::sqrt(5.0), 1e-14);
    for (const double e : span.offset_direction) EXPECT_NEAR(e, 1.0 / std::sqrt(5.0), 1e-14);
    // A vector along (1, ..., 1) lies in the linear span; one across the hull's directions does not.
    const std::vector<double> along = Constant(5, 2.0);
    for (const double x : span.OutsideLinearSpan(along.data())) EXPECT_NEAR(x, 0.0, 1e-14);
}

// The factorisation runs in chunks side by side on large clouds; one thread gives the same bits.
TEST(SpanPresolve, SameSpanForEveryThreadCount) {
    const Cloud cloud = Flat(5, 120000, 3, Constant(5, 1.5), 0.0, 8);
    const CloudSpan all = SpanOf(cloud);
    tbb::task_arena one(1);
    const CloudSpan single = one.execute([&] { return SpanOf(cloud); });
    EXPECT_EQ(all.coordinates.basis, single.coordinates.basis);
    EXPECT_EQ(all.coordinates.triangle, single.coordinates.triangle);
    EXPECT_EQ(all.coordinates.origin, single.coordinates.origin);
    EXPECT_EQ(all.offset, single.offset);
}
