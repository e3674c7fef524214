#include "engine/walk/weighted_cloud.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/legacy/error.h"

namespace {

Point P(std::vector<float> coordinates) {
    Point p(static_cast<int>(coordinates.size()));
    p.coordinates = std::move(coordinates);
    return p;
}

struct SupportCase {
    const char* name;
    std::vector<Point> points;
    std::vector<float> weights;
    std::vector<double> direction;
    double max;  // max over the region of a . direction
    double min;  // min over the region of a . direction
};

class SupportCases : public ::testing::TestWithParam<SupportCase> {};

const std::vector<Point> kSquare = {P({0, 0}), P({4, 0}), P({0, 2}), P({4, 2})};

}  // namespace

TEST_P(SupportCases, SortsTheProjections) {
    const SupportCase& c = GetParam();
    const kelvani::WeightedCloud cloud(2, c.points, c.weights);
    EXPECT_DOUBLE_EQ(cloud.SupportMax(c.direction), c.max);
    std::vector<double> against = c.direction;
    for (double& v : against) v = -v;
    EXPECT_DOUBLE_EQ(-cloud.SupportMax(against), c.min);
}

INSTANTIATE_TEST_SUITE_P(
    Regions, SupportCases,
    ::testing::Values(
        // Weights (0, ..., 0, 1): the region is the convex hull, its support the largest projection.
        SupportCase{"hull", kSquare, {0, 0, 0, 1}, {1, 1}, 6, 0},
        // Zonoid weights (0, 0, 1/2, 1/2): the mean of the two largest (smallest) projections.
        SupportCase{"zonoid_half", kSquare, {0, 0, 0.5f, 0.5f}, {1, 0}, 4, 0},
        SupportCase{"zonoid_half_diagonal", kSquare, {0, 0, 0.5f, 0.5f}, {1, 1}, 5, 1},
        // Equal weights: the region is the mean, max and min agree.
        SupportCase{"mean", kSquare, {0.25f, 0.25f, 0.25f, 0.25f}, {1, -1}, 1, 1},
        // Weights given in falling order are paired by size, not by position.
        SupportCase{"falling_weights", kSquare, {0.5f, 0.5f, 0, 0}, {0, 1}, 2, 0},
        // A point listed twice takes part twice.
        SupportCase{"repeated_point", {P({1, 0}), P({1, 0}), P({-3, 0})}, {0, 0.5f, 0.5f}, {1, 0}, 1, -1}),
    [](const ::testing::TestParamInfo<SupportCase>& info) { return info.param.name; });

TEST(WeightedCloudTest, KeepsThePointsInTheirOrder) {
    const kelvani::WeightedCloud cloud(2, {P({3, 4}), P({-1, 0})}, {0.25f, 0.75f});
    ASSERT_EQ(cloud.size(), 2);
    EXPECT_EQ(cloud.point(1)[0], -1.0);
    EXPECT_EQ(cloud.weight(0), 0.25);
    EXPECT_EQ(cloud.radius(), 5.0);
}

TEST(WeightedCloudTest, UsesOnlyTheFirstDCoordinates) {
    const kelvani::WeightedCloud cloud(1, {P({2, 100}), P({-1, 100})}, {0, 1});
    EXPECT_EQ(cloud.SupportMax({1, 1}), 2.0);
    EXPECT_EQ(cloud.radius(), 2.0);
}

TEST(WeightedCloudTest, RefusesCloudsItCannotDescribe) {
    struct Bad {
        int d;
        std::vector<Point> points;
        std::vector<float> weights;
        const char* message;
    };
    const Bad cases[] = {
        {0, {P({1})}, {1}, "dimension of at least 1"},
        {2, {}, {}, "at least one data point"},
        {2, {P({1, 2}), P({3, 4})}, {1}, "2 points, 1 weights"},
        {2, {P({1, 2}), P({3})}, {0, 1}, "data point 1 has 1 coordinates"},
    };
    for (const Bad& bad : cases) {
        try {
            kelvani::WeightedCloud(bad.d, bad.points, bad.weights);
            ADD_FAILURE() << "accepted: " << bad.message;
        } catch (const kelvani::Error& error) {
            EXPECT_NE(std::string(error.what()).find(bad.message), std::string::npos) << error.what();
        }
    }
}
