#include "engine/line_through_region.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/weighted_cloud.h"

namespace {

using kelvani::LineEnd;
using kelvani::NormalsAtLineEnd;

// Kind "manual" with weights (0, 0, 1) makes the region the triangle itself. The line along c = (1, 1)
// enters the triangle (1, 1.5), (3, 1), (2.5, 3.2) at t = 7/5 through the edge 0-1, whose
// outward normal is -(1, 4) / sqrt(17), and leaves it at t = 71/27 through the edge 1-2, whose outward
// normal is (2.2, 0.5) / |(2.2, 0.5)|.
kelvani::WeightedCloud Triangle() {
    std::vector<Point> corners(3, Point(2));
    corners[0].coordinates = {1, 1.5f};
    corners[1].coordinates = {3, 1};
    corners[2].coordinates = {2.5f, 3.2f};
    return kelvani::WeightedCloud(2, corners, {0, 0, 1});
}

void ExpectEdgeNormal(const std::vector<float>& normal, double x, double y) {
    const double length = std::hypot(x, y);
    EXPECT_NEAR(normal[0], x / length, 1e-6);
    EXPECT_NEAR(normal[1], y / length, 1e-6);
}

TEST(NormalsAtLineEnd, AreTheNormalsOfTheEdgesWhereTheLineEntersAndLeaves) {
    const kelvani::WeightedCloud triangle = Triangle();
    const std::vector<double> c = {1, 1};
    const std::vector<std::vector<float>> entry = NormalsAtLineEnd(triangle, c, LineEnd::kEntry, 2.0);
    ASSERT_FALSE(entry.empty());
    for (const std::vector<float>& normal : entry) ExpectEdgeNormal(normal, -1, -4);
    const std::vector<std::vector<float>> exit = NormalsAtLineEnd(triangle, c, LineEnd::kExit, 2.0);
    ASSERT_FALSE(exit.empty());
    for (const std::vector<float>& normal : exit) ExpectEdgeNormal(normal, 2.2, 0.5);
}

TEST(NormalsAtLineEnd, NeedAStartInsideTheRegion) {
    EXPECT_TRUE(NormalsAtLineEnd(Triangle(), {1, 1}, LineEnd::kEntry, 0.5).empty());
    EXPECT_TRUE(NormalsAtLineEnd(Triangle(), {1, -1}, LineEnd::kExit, 2.0).empty());
}

}  // namespace
