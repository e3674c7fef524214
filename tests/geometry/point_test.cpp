/*
 * Pins how points and vectors are filled, how Dot sums, and how points are ordered by their
 * projection on the process-wide stat_direction. The ordering tests set that direction, directly
 * or through SortByStaticOrder, and use the StaticOrder fixture to put it back.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/legacy/permutation.h"
#include "kelvani/legacy/point.h"

namespace {

// The size is read before the move, which may leave c empty.
Point MakePoint(std::vector<float> c) {
    Point p(static_cast<int>(c.size()));
    p.coordinates = std::move(c);
    return p;
}

// Goes through CreateVector because Vector(n) fills its components with ones.
Vector MakeVector(std::vector<float> c) { return Vector::CreateVector(MakePoint(std::move(c))); }

// Restores the process-wide static direction after each test.
class StaticOrder : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the test early, so the next test does not inherit this one's
    // direction.
    void TearDown() override { stat_direction = Vector(3); }
};

}  // namespace

TEST(PointTest, ConstructorsFillZerosAndOnes) {
    EXPECT_EQ(Point(4).coordinates, std::vector<float>(4, 0.0f));
    EXPECT_EQ(Vector(4).coordinates, std::vector<float>(4, 1.0f));
    EXPECT_EQ(Point().dimension, 3);
    EXPECT_EQ(Vector().coordinates, std::vector<float>(3, 1.0f));
    const Vector v = Vector::CreateVector(MakePoint({3.5f, -1.0f}));
    EXPECT_EQ(v.dimension, 2);
    EXPECT_EQ(v.coordinates, (std::vector<float>{3.5f, -1.0f}));
}

TEST(PointTest, DotSumsCommonComponentsInIndexOrder) {
    EXPECT_EQ(Dot(MakeVector({1, 2, 3}), MakeVector({4, 5})), 14.0f);
    // 1e8 + 1 - 1e8 in single precision loses the 1: the sum runs from index 0 upward.
    EXPECT_EQ(Dot(MakeVector({1e8f, 1, -1e8f}), MakeVector({1, 1, 1})), 0.0f);
    // The same terms as above in another order: the large ones cancel first and the 1 survives.
    // Floats near 1e8 lie 8 apart.
    EXPECT_EQ(Dot(MakeVector({1e8f, -1e8f, 1}), MakeVector({1, 1, 1})), 1.0f);
    Vector empty(0);
    EXPECT_EQ(Dot(empty, MakeVector({1})), 0.0f);
}

TEST_F(StaticOrder, ComparesProjectionsStrictly) {
    stat_direction = MakeVector({1, 1});
    // Both points project to 3, and a strict order must answer false both ways.
    EXPECT_FALSE(Permutation::StaticPointOrder(MakePoint({1, 2}), MakePoint({2, 1})));
    EXPECT_FALSE(Permutation::StaticPointOrder(MakePoint({2, 1}), MakePoint({1, 2})));
    EXPECT_TRUE(Permutation::StaticPointOrder(MakePoint({1, 0}), MakePoint({0, 5})));
    EXPECT_FALSE(Permutation::StaticPointOrder(MakePoint({0, 5}), MakePoint({1, 0})));

    stat_direction = MakeVector({1, 1, 100});  // only the points' two components count
    EXPECT_TRUE(Permutation::StaticPointOrder(MakePoint({1, 0}), MakePoint({0, 5})));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A comparison with NaN is false both ways, so NaN would look equal to every number; std::sort
    // cannot work with such an order.
    EXPECT_FALSE(Permutation::StaticPointOrder(MakePoint({nan, 0}), MakePoint({1, 0})));
    EXPECT_FALSE(Permutation::StaticPointOrder(MakePoint({1, 0}), MakePoint({nan, 0})));
}

TEST_F(StaticOrder, SortSetsDirectionAndPutsNaNLast) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Point> data = {MakePoint({3, 0}), MakePoint({nan, 1}), MakePoint({0, 0}),
                               MakePoint({1, 1}), MakePoint({-2, 0}), MakePoint({0, nan})};
    // Entry i is the former index of the point now at i. The projections are 3, NaN, 0, 2, -2,
    // NaN, so the first two entries are 4 and 2.
    const std::vector<int> moved_from = SortByStaticOrder(data, MakeVector({1, 1}));
    EXPECT_EQ(stat_direction.coordinates, (std::vector<float>{1, 1}));
    EXPECT_EQ(moved_from[0], 4);
    EXPECT_EQ(moved_from[1], 2);
    ASSERT_EQ(data.size(), 6u);
    EXPECT_EQ(data[0].coordinates, (std::vector<float>{-2, 0}));
    EXPECT_EQ(data[1].coordinates, (std::vector<float>{0, 0}));
    EXPECT_EQ(data[2].coordinates[0] + data[2].coordinates[1], 2.0f);  // (1, 1) ...
    EXPECT_EQ(data[3].coordinates[0] + data[3].coordinates[1], 3.0f);  // ... before (3, 0)
    EXPECT_TRUE(std::isnan(data[4].coordinates[0] + data[4].coordinates[1]));
    EXPECT_TRUE(std::isnan(data[5].coordinates[0] + data[5].coordinates[1]));
}

TEST_F(StaticOrder, SortMatchesSortingThePointsThemselves) {
    // Many ties: the keyed sort must leave equal points exactly where sorting the points with
    // StaticPointOrder leaves them.
    std::vector<Point> data;
    // The first coordinate runs 0, 2, 4, 1, 3 and repeats, giving 40 points per value; the second
    // identifies the point and does not affect the order.
    for (int i = 0; i < 200; ++i) data.push_back(MakePoint({static_cast<float>((i * 7) % 5), static_cast<float>(i)}));
    const Vector direction = MakeVector({1, 0});
    std::vector<Point> expected = data;
    // StaticPointOrder reads the global, so it must be set before std::sort; SortByStaticOrder
    // sets it by itself.
    stat_direction = direction;
    std::sort(expected.begin(), expected.end(), Permutation::StaticPointOrder);
    SortByStaticOrder(data, direction);
    for (std::size_t i = 0; i < data.size(); ++i) EXPECT_EQ(data[i].coordinates, expected[i].coordinates) << i;
}
