/*
 * Tests the nearest point of a region by checking a certificate for each answer instead of
 * comparing with a second solver. Random clouds of several kinds and dimensions become a ProcessAg
 * and then a WeightedCloud; each target goes through NearestPointOfRegion, and the result into
 * ExpectNearest. That helper checks membership from the returned vertices and coefficients, and
 * optimality from one support value, so it needs no known answer. A triangle worked out by hand
 * adds exact coordinates and a vertex count.
 */
#include "engine/nearest_region_point.h"

#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/weighted_cloud.h"
#include "kelvani/process_ag.h"

namespace {

using kelvani::NearestPointOfRegion;
using kelvani::NearestRegionPoint;
using kelvani::WeightedCloud;

double Dot(const std::vector<double>& u, const std::vector<double>& v) {
    double sum = 0.0;
    for (std::size_t i = 0; i < u.size(); ++i) sum += u[i] * v[i];
    return sum;
}

std::vector<double> Minus(const std::vector<double>& u, const std::vector<double>& v) {
    std::vector<double> difference(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) difference[i] = u[i] - v[i];
    return difference;
}

// p is the point of D nearest to q exactly when it lies in D and every a of D has
// (a - q) . (p - q) >= |p - q|^2: checked by recombining the vertices and by one support sort.
void ExpectNearest(const WeightedCloud& region, const std::vector<double>& q, const NearestRegionPoint& nearest) {
    // A failed ASSERT leaves only this helper, so the calling test carries on with its next
    // target. The size check has to come before the loop, which indexes the coefficients by vertex
    // number.
    ASSERT_TRUE(nearest.converged);
    ASSERT_EQ(nearest.vertices.size(), nearest.coefficients.size());
    std::vector<double> recombined(q.size(), 0.0);
    double total = 0.0;
    for (std::size_t k = 0; k < nearest.vertices.size(); ++k) {
        EXPECT_GE(nearest.coefficients[k], 0.0);
        total += nearest.coefficients[k];
        for (std::size_t i = 0; i < q.size(); ++i) recombined[i] += nearest.coefficients[k] * nearest.vertices[k][i];
        // Each vertex lies in D: along every axis, both ways, it stays within the region's support.
        for (std::size_t axis = 0; axis < q.size(); ++axis) {
            for (double sign : {1.0, -1.0}) {
                std::vector<double> e(q.size(), 0.0);
                e[axis] = sign;
                EXPECT_LE(Dot(nearest.vertices[k], e), region.SupportMax(e) + 1e-12 * region.radius());
            }
        }
    }
    // With no negative coefficient and a total of one, the recombined point is a convex
    // combination of the vertices.
    EXPECT_NEAR(total, 1.0, 1e-12);
    // Rounding errors in lengths grow with the coordinates, so the length tolerances are
    // multiplied by the region's radius.
    const double scale = region.radius();
    for (std::size_t i = 0; i < q.size(); ++i) EXPECT_NEAR(recombined[i], nearest.point[i], 1e-12 * scale);

    const std::vector<double> gap = Minus(nearest.point, q);
    EXPECT_NEAR(std::sqrt(Dot(gap, gap)), nearest.distance, 1e-12 * scale);
    // One support value covers every a at once. For the triangle at the end, q = (3, 3) and p =
    // (1, 1) give gap = (-2, -2): the least a . gap is -4, and subtracting q . gap = -12 leaves 8,
    // exactly |gap|^2.
    const double lowest = region.SupportMin(gap) - Dot(q, gap);
    // Both sides are products of two lengths, hence the squared scale.
    EXPECT_GE(lowest, Dot(gap, gap) - 1e-9 * scale * scale);
}

struct CloudCase {
    std::string kind;
    float alpha;
    int d;
    int n;
    bool integer;
};

class NearestPointOfRandomClouds : public ::testing::TestWithParam<CloudCase> {};

TEST_P(NearestPointOfRandomClouds, MeetsTheOptimalityCondition) {
    const CloudCase& c = GetParam();
    // The seed depends only on the case, for example 2040 for d = 2 and n = 40, so a failure can
    // be repeated.
    std::mt19937_64 bits(static_cast<unsigned>(c.d * 1000 + c.n));
    const auto uniform = [&bits](double low, double high) {
        // The shift keeps 53 bits, as many as a double's significand holds, and the factor 2^-53
        // maps them into [0, 1) exactly.
        return low + (high - low) * static_cast<double>(bits() >> 11) * 0x1.0p-53;
    };
    for (int trial = 0; trial < 8; ++trial) {
        std::vector<Point> points;
        for (int j = 0; j < c.n; ++j) {
            Point p(c.d);
            for (float& x : p.coordinates) {
                const double value = uniform(-4, 4);
                // Rounding leaves nine values per coordinate, -4 to 4, so among 50 or 80 points
                // some must tie along each axis.
                x = static_cast<float>(c.integer ? std::round(value) : value);
            }
            points.push_back(p);
        }
        const ProcessAg engine(c.kind, c.alpha, c.d, c.n, points, {});
        const WeightedCloud region(engine);
        // Targets inside (the mean of the data lies in every trimmed region), near and far outside.
        std::vector<double> mean(static_cast<std::size_t>(c.d), 0.0);
        for (int j = 0; j < c.n; ++j) {
            for (int i = 0; i < c.d; ++i) mean[static_cast<std::size_t>(i)] += region.point(j)[i] / c.n;
        }
        const NearestRegionPoint inside = NearestPointOfRegion(region, mean);
        ExpectNearest(region, mean, inside);
        EXPECT_LE(inside.distance, 1e-9 * region.radius());

        // The data lie within [-4, 4], so a reach of 1.5 may also put q inside the region.
        // ExpectNearest still applies: with p = q both sides of the optimality condition are zero.
        for (double reach : {1.5, 6.0, 50.0}) {
            std::vector<double> q(static_cast<std::size_t>(c.d));
            for (double& x : q) x = uniform(-reach, reach);
            ExpectNearest(region, q, NearestPointOfRegion(region, q));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, NearestPointOfRandomClouds,
                         ::testing::Values(CloudCase{"zonoid", 0.3f, 2, 40, false}, CloudCase{"ECH", 0.2f, 3, 60, false},
                                           CloudCase{"ECH*", 0.5f, 4, 50, true},
                                           CloudCase{"geometrical", 0.8f, 5, 30, false},
                                           CloudCase{"zonoid", 0.5f, 6, 80, true}),
                         [](const ::testing::TestParamInfo<CloudCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // star is spelled out. The dimension keeps the two zonoid cases
                             // apart.
                             std::string name = info.param.kind == "ECH*" ? "ECHstar" : info.param.kind;
                             return name + "_d" + std::to_string(info.param.d) +
                                    (info.param.integer ? "_integer" : "_spread");
                         });

TEST(NearestPointOfRegion, OfATriangleFromOutside) {
    // Kind "manual" with weights (0, 0, 1) gives the triangle itself; the point (3, 3) is nearest to the
    // edge from (2, 0) to (0, 2), at its midpoint (1, 1).
    std::vector<Point> corners(3, Point(2));
    corners[0].coordinates = {0, 0};
    corners[1].coordinates = {2, 0};
    corners[2].coordinates = {0, 2};
    const WeightedCloud triangle(2, corners, {0, 0, 1});
    const NearestRegionPoint nearest = NearestPointOfRegion(triangle, {3, 3});
    ExpectNearest(triangle, {3, 3}, nearest);
    EXPECT_NEAR(nearest.point[0], 1.0, 1e-12);
    EXPECT_NEAR(nearest.point[1], 1.0, 1e-12);
    EXPECT_NEAR(nearest.distance, 2 * std::sqrt(2.0), 1e-12);
    // The midpoint is half of (2, 0) plus half of (0, 2); the corner (0, 0) must not be returned,
    // even with coefficient zero.
    EXPECT_EQ(nearest.vertices.size(), 2u);
}

}  // namespace
