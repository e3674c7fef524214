// The face a supporting hyperplane touches, read off the data: exact ties of a grid become blocks,
// while chance near-ties of a large cloud in general position must not.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <list>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "engine/walk/supporting_face.h"
#include "engine/walk/weighted_cloud.h"

namespace {

using kelvani::WeightedCloud;

// The largest |delta . u| / |delta| over the differences delta of consecutive points inside each of
// the face's blocks, u the face's normal: how far the blocks are from lying in the face's plane.
double LargestTiltOfBlocks(const WeightedCloud& cloud, const Facet& face) {
    const int d = cloud.dimension();
    double tilt = 0.0;
    auto size = face.block_sizes.begin();
    for (const int start : face.block_starts) {
        for (int j = start; j + 1 < start + *size; ++j) {
            const double* next = cloud.point(face.permutation[static_cast<std::size_t>(j + 1)]);
            const double* here = cloud.point(face.permutation[static_cast<std::size_t>(j)]);
            double along = 0.0;
            double length = 0.0;
            for (int i = 0; i < d; ++i) {
                along += (next[i] - here[i]) * face.normal.coordinates[static_cast<std::size_t>(i)];
                length += (next[i] - here[i]) * (next[i] - here[i]);
            }
            if (length > 0.0) tilt = std::max(tilt, std::fabs(along) / std::sqrt(length));
        }
        ++size;
    }
    return tilt;
}

TEST(SupportingFace, GridLayersBecomeCoplanarBlocksWithTheExactNormal) {
    // A 6 x 6 x 6 integer grid with rising weights, seen along a normal a rounding error away from
    // the z axis: every layer of 36 points ties, and the blocks give back the axis itself.
    std::vector<std::vector<float>> points;
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y)
            for (int z = 0; z < 6; ++z) points.push_back({float(x), float(y), float(z)});
    const int n = static_cast<int>(points.size());
    std::vector<float> rising(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) rising[static_cast<std::size_t>(i)] = 2.0f * (i + 1) / (float(n) * (n + 1));
    const WeightedCloud cloud(3, kelvani::testing::MakePoints(points), rising);

    const Facet face = kelvani::SupportingFace(cloud, {1e-7f, -2e-7f, 1.0f}, 1e-5);

    ASSERT_EQ(face.block_sizes.size(), 6u);
    for (const int size : face.block_sizes) EXPECT_EQ(size, 36);
    EXPECT_EQ(face.normal.coordinates, (std::vector<float>{0.0f, 0.0f, 1.0f}));
}

TEST(SupportingFace, RunsOfEqualWeightAreNotBlocks) {
    // Zonoid-like weights, zero and then equal, and three levels of tied points along the normal.
    // Ties that only exchange points of equal weight move no weighted mean: of the three runs, only
    // the middle one, which straddles the step from 0 to 1/4, is a block.
    const std::vector<std::vector<float>> points{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {2, 2}};
    const std::vector<float> weights{0, 0, 0, 0, 0.25f, 0.25f, 0.25f, 0.25f};
    const WeightedCloud cloud(2, kelvani::testing::MakePoints(points), weights);

    const Facet face = kelvani::SupportingFace(cloud, {0.0f, 1.0f}, 1e-5);

    EXPECT_EQ(face.block_starts, (std::list<int>{3}));
    EXPECT_EQ(face.block_sizes, (std::list<int>{2}));
}

TEST(SupportingFace, ChanceNearTiesOfALargeCloudAreNotBlocks) {
    // 20000 Gaussian points: neighbouring projections come within 1e-5 of the radius by the thousand,
    // in runs that spread in all three dimensions. Only coplanar ties may remain as blocks.
    std::mt19937_64 random(7);
    std::normal_distribution<float> gauss;
    std::vector<std::vector<float>> points(20000, std::vector<float>(3));
    for (auto& point : points)
        for (float& x : point) x = gauss(random);
    const int n = static_cast<int>(points.size());
    std::vector<float> rising(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) rising[static_cast<std::size_t>(i)] = 2.0f * (i + 1) / (float(n) * (n + 1));
    const WeightedCloud cloud(3, kelvani::testing::MakePoints(points), rising);

    const Facet face = kelvani::SupportingFace(cloud, {0.3f, -0.5f, 0.81f}, 1e-5);

    EXPECT_LT(LargestTiltOfBlocks(cloud, face), 1e-6);
    int tied = 0;
    for (const int size : face.block_sizes) tied += size;
    EXPECT_LT(tied, n / 100);
}

}  // namespace
