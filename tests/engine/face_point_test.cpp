#include "engine/face_point.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

Point P(std::vector<float> coordinates) {
    Point p(static_cast<int>(coordinates.size()));
    p.coordinates = std::move(coordinates);
    return p;
}

kFace Face(int d, std::vector<int> permutation, std::list<int> starts, std::list<int> sizes) {
    kFace face;
    face.dimension = d;
    face.k = d - 1;
    face.normal = Vector(d);
    face.permutation = std::move(permutation);
    face.block_starts = std::move(starts);
    face.block_sizes = std::move(sizes);
    return face;
}

// Three points on the plane z = 1 with the weights (1/7, 2/7, 4/7) ("geometrical", alpha 1/2): one block
// over all three positions is the hexagon of the vectors majorised by (4/7, 2/7, 1/7).
const std::vector<Point> kPlane = {P({0, 0, 1}), P({1, 0, 1}), P({0, 1, 1})};
const std::vector<float> kGeometric = {1.0f / 7, 2.0f / 7, 4.0f / 7};

struct MajorisationCase {
    const char* name;
    std::vector<double> lambda;  // coordinates of the point on the three data points
    bool on_face;
};

class HexagonPoints : public ::testing::TestWithParam<MajorisationCase> {};

}  // namespace

TEST_P(HexagonPoints, AreOnTheFaceExactlyWhenMajorisedByTheWeights) {
    const MajorisationCase& c = GetParam();
    const kelvani::WeightedCloud cloud(3, kPlane, kGeometric);
    std::vector<double> p(3, 0.0);
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i)
            p[static_cast<std::size_t>(i)] += c.lambda[static_cast<std::size_t>(j)] * kPlane[j].coordinates[i];
    }
    // The block order in the permutation must not matter: try the face with its points reversed too.
    for (const std::vector<int>& order : {std::vector<int>{0, 1, 2}, std::vector<int>{2, 1, 0}}) {
        const kelvani::FaceFit fit = kelvani::PointOnFace(cloud, Face(3, order, {0}, {3}), p);
        EXPECT_EQ(fit.on_face, c.on_face) << fit.reason;
        EXPECT_NEAR(fit.residual, 0.0, 1e-7);  // the float weights sum to 1 only to rounding
        EXPECT_EQ(fit.reason.empty(), c.on_face);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rado, HexagonPoints,
    ::testing::Values(MajorisationCase{"a_vertex", {4.0 / 7, 2.0 / 7, 1.0 / 7}, true},
                      MajorisationCase{"the_mean", {1.0 / 3, 1.0 / 3, 1.0 / 3}, true},
                      MajorisationCase{"an_edge_point", {3.0 / 7, 3.0 / 7, 1.0 / 7}, true},
                      MajorisationCase{"first_partial_sum_too_big", {5.0 / 7, 1.0 / 7, 1.0 / 7}, false},
                      MajorisationCase{"second_partial_sum_too_big", {0, 3.0 / 7, 4.0 / 7}, false},
                      MajorisationCase{"just_outside", {4.0 / 7 + 1e-3, 2.0 / 7, 1.0 / 7 - 1e-3}, false}),
    [](const ::testing::TestParamInfo<MajorisationCase>& info) { return info.param.name; });

TEST(PointOnFaceTest, RejectsAPointOffTheFacesPlane) {
    const kelvani::WeightedCloud cloud(3, kPlane, kGeometric);
    const kelvani::FaceFit fit = kelvani::PointOnFace(cloud, Face(3, {0, 1, 2}, {0}, {3}), {1.0 / 3, 1.0 / 3, 1.1});
    EXPECT_FALSE(fit.on_face);
    EXPECT_NEAR(fit.residual, 0.1, 1e-7);
    EXPECT_NE(fit.reason.find("off the face's affine hull"), std::string::npos) << fit.reason;
}

TEST(PointOnFaceTest, AFaceWithoutBlocksIsItsExtremePoint) {
    const kelvani::WeightedCloud cloud(3, kPlane, kGeometric);
    const kFace vertex = Face(3, {1, 2, 0}, {}, {});
    EXPECT_TRUE(kelvani::PointOnFace(cloud, vertex, {1.0 / 7, 2.0 / 7, 1}).on_face);  // w . (x1, x2, x0)
    EXPECT_FALSE(kelvani::PointOnFace(cloud, vertex, {2.0 / 7, 1.0 / 7, 1}).on_face);
}

TEST(PointOnFaceTest, ABlockOfEqualWeightsContributesOnlyItsMean) {
    // Weights (0, 0, 1/4, 3/4) with blocks {0, 1} and {2, 3}: the zero-weight block is fixed, the other
    // spans the segment from (3, 2) to (1, 2). Both blocks' differences are (4, 0), so a solve that left
    // the zero-weight block free would spread the offset over both and reject points of the segment.
    const std::vector<Point> square = {P({0, 0}), P({4, 0}), P({0, 2}), P({4, 2})};
    const kelvani::WeightedCloud cloud(2, square, {0, 0, 0.25f, 0.75f});
    const kFace face = Face(2, {0, 1, 2, 3}, {0, 2}, {2, 2});
    EXPECT_TRUE(kelvani::PointOnFace(cloud, face, {2, 2}).on_face);
    EXPECT_TRUE(kelvani::PointOnFace(cloud, face, {1, 2}).on_face);
    const kelvani::FaceFit beyond = kelvani::PointOnFace(cloud, face, {3.5, 2});
    EXPECT_FALSE(beyond.on_face);
    EXPECT_NE(beyond.reason.find("exceed the block weights"), std::string::npos) << beyond.reason;
}

TEST(PointOnFaceTest, TiedPointsBeyondTheFacesDimensionStillPlaceThePoint) {
    // Three points tied on the line y = 1 in one block with weights (0, 1/2, 1/2): the face is the
    // segment from (1/2, 1) to (3/2, 1). The block has two free coordinates for a one-dimensional face;
    // the least-norm solution for (1/2, 1) puts 0.7 on (0, 1), above the largest weight, although
    // (1/2, 1/2, 0) places the point on the face.
    const std::vector<Point> tied = {P({0, 1}), P({1, 1}), P({2, 1})};
    const kelvani::WeightedCloud cloud(2, tied, {0, 0.5f, 0.5f});
    const kFace face = Face(2, {0, 1, 2}, {0}, {3});
    EXPECT_TRUE(kelvani::PointOnFace(cloud, face, {0.5, 1}).on_face);
    EXPECT_TRUE(kelvani::PointOnFace(cloud, face, {1.2, 1}).on_face);
    EXPECT_TRUE(kelvani::PointOnFace(cloud, face, {1.5, 1}).on_face);
    EXPECT_FALSE(kelvani::PointOnFace(cloud, face, {0.4, 1}).on_face);
    const kelvani::FaceFit beyond = kelvani::PointOnFace(cloud, face, {1.6, 1});
    EXPECT_FALSE(beyond.on_face);
    EXPECT_GT(beyond.majorisation_excess, 1e-2);  // 0.1 beyond the end of the segment

    const kelvani::FaceFit ray = kelvani::RayOnFace(cloud, face, {1, 2});
    EXPECT_TRUE(ray.on_face) << ray.reason;
    EXPECT_NEAR(ray.t, 0.5, 1e-6);
}

TEST(PointOnFaceTest, TwoBlocksEachMajorisedOnTheirOwn) {
    // d = 3, weights (0.1, 0.2, 0.3, 0.4) with blocks {0, 1} and {2, 3}: a point is on the face when the
    // coordinates on points 0, 1 are majorised by (0.2, 0.1) and those on 2, 3 by (0.4, 0.3).
    const std::vector<Point> cloud_points = {P({0, 0, 0}), P({1, 0, 0}), P({0, 1, 0}), P({0, 0, 1})};
    const kelvani::WeightedCloud cloud(3, cloud_points, {0.1f, 0.2f, 0.3f, 0.4f});
    const kFace face = Face(3, {0, 1, 2, 3}, {0, 2}, {2, 2});
    const auto point = [](double l1, double l2, double l3) { return std::vector<double>{l1, l2, l3}; };
    EXPECT_TRUE(kelvani::PointOnFace(cloud, face, point(0.15, 0.35, 0.35)).on_face);
    EXPECT_TRUE(kelvani::PointOnFace(cloud, face, point(0.2, 0.3, 0.4)).on_face);
    EXPECT_FALSE(kelvani::PointOnFace(cloud, face, point(0.25, 0.35, 0.35)).on_face);  // first block
    EXPECT_FALSE(kelvani::PointOnFace(cloud, face, point(0.15, 0.45, 0.25)).on_face);  // second block
}

TEST(PointOnFaceTest, RefusesFacesThatDoNotDescribeTheCloud) {
    const kelvani::WeightedCloud cloud(3, kPlane, kGeometric);
    struct Bad {
        kFace face;
        const char* reason;
    };
    const Bad cases[] = {
        {Face(3, {0, 1}, {}, {}), "2 positions for 3 data points"},
        {Face(3, {0, 1, 7}, {}, {}), "names data point 7"},
        {Face(3, {0, 1, 2}, {1}, {3}), "leaves the ordering"},
        {Face(3, {0, 1, 2}, {0, 1}, {2, 2}), "overlaps"},
        {Face(3, {0, 1, 2}, {0}, {1}), "of size 1"},
    };
    for (const Bad& bad : cases) {
        const kelvani::FaceFit fit = kelvani::PointOnFace(cloud, bad.face, {0, 0, 1});
        EXPECT_FALSE(fit.on_face);
        EXPECT_NE(fit.reason.find(bad.reason), std::string::npos) << fit.reason;
    }
}

TEST(RayOnFaceTest, FindsTheRayParameterFromTheFacesPoints) {
    // The hull of (1, 1.5), (3, 1), (2.5, 3.2): the edge from the first to the second point meets the
    // line through the origin along (1, 1) at (1.4, 1.4); the edge from the first to the third meets the
    // line outside the edge.
    const std::vector<Point> triangle = {P({1, 1.5f}), P({3, 1}), P({2.5f, 3.2f})};
    const kelvani::WeightedCloud cloud(2, triangle, {0, 0, 1});
    const kelvani::FaceFit entry = kelvani::RayOnFace(cloud, Face(2, {2, 0, 1}, {1}, {2}), {1, 1});
    EXPECT_TRUE(entry.on_face) << entry.reason;
    EXPECT_NEAR(entry.t, 1.4, 1e-6);
    const kelvani::FaceFit beside = kelvani::RayOnFace(cloud, Face(2, {1, 0, 2}, {1}, {2}), {1, 1});
    EXPECT_FALSE(beside.on_face);
    EXPECT_NE(beside.reason.find("exceed the block weights"), std::string::npos) << beside.reason;
}

TEST(RayOnFaceTest, ARayAlongTheFaceIsNotPlacedOnIt) {
    // The segment from (1, 0) to (1, 2) and the ray along (0, 1): parallel, so no t solves the system.
    const kelvani::WeightedCloud cloud(2, {P({1, 0}), P({1, 2})}, {0, 1});
    const kelvani::FaceFit fit = kelvani::RayOnFace(cloud, Face(2, {0, 1}, {0}, {2}), {0, 1});
    EXPECT_FALSE(fit.on_face);
    EXPECT_NEAR(fit.residual, 1.0, 1e-12);
}
