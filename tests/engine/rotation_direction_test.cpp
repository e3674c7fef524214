#include <cmath>
#include <limits>
#include <list>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/kface.h"
#include "kelvani/legacy/permutation.h"
#include "kelvani/legacy/process_ag.h"

namespace {

using kelvani::testing::Identity;
using kelvani::testing::MakeEngine;
using kelvani::testing::MakeFace;
using kelvani::testing::MakePoints;
using kelvani::testing::MakeVector;

double DotD(const std::vector<float>& u, const std::vector<float>& v) {
    double s = 0;
    for (std::size_t i = 0; i < u.size(); ++i) s += double(u[i]) * v[i];
    return s;
}

// The rotation system with fixed coordinates, written out by hand: defining vectors, normal, unit
// rows, last coordinate one; solved and scaled in single precision.
std::vector<float> FixedCoordinateDirection(const kFace& face, std::vector<std::vector<float>> defining) {
    const int d = face.dimension;
    std::vector<std::vector<float>> rows = std::move(defining);
    rows.push_back(face.normal.coordinates);
    for (int i = face.k + 1; i < d; ++i) {
        rows.emplace_back(d, 0.0f);
        rows.back()[i] = 1.0f;
    }
    std::vector<float> rhs(d, 0.0f);
    rhs[d - 1] = 1.0f;
    std::vector<float> x = face.SolveLinearSystem(rows, rhs);
    float s = 0.0f;
    for (const float xi : x) s = s + xi * xi;
    const float f = 1.0f / static_cast<float>(std::sqrt(double(s)));
    for (float& xi : x) xi = xi * f;
    return x;
}

bool AllFinite(const std::vector<float>& v) {
    for (const float x : v) {
        if (!std::isfinite(x)) return false;
    }
    return true;
}

// Three-dimensional points: two of them differ only in their last coordinate.
class RotationDirection : public ::testing::Test {
protected:
    ProcessAg engine = MakeEngine({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}, {0, 0, 1.0f / 6, 5.0f / 6});
};

}  // namespace

TEST_F(RotationDirection, VertexOfARegularSystem) {
    const kFace vertex = MakeFace(3, 0, {0.6f, 0, 0.8f}, {}, {}, Identity(4));
    const Vector r = engine.FindRotDirection(vertex);
    EXPECT_EQ(r.dimension, 3);
    ASSERT_EQ(r.coordinates.size(), 3u);
    EXPECT_FLOAT_EQ(r.coordinates[0], -0.8f);
    EXPECT_EQ(r.coordinates[1], 0.0f);
    EXPECT_FLOAT_EQ(r.coordinates[2], 0.6f);
    // A regular system keeps the bits of the fixed-coordinate elimination.
    EXPECT_EQ(r.coordinates, FixedCoordinateDirection(vertex, {}));
}

TEST_F(RotationDirection, RidgeIsOrthogonalToItsDefiningVectorAndNormal) {
    // Block of positions 0 and 1: defining vector (-1, 1, 0); the normal is orthogonal to it.
    const float h = std::sqrt(0.5f);
    const kFace ridge = MakeFace(3, 1, {h * 0.6f, h * 0.6f, 0.8f}, {0}, {2}, Identity(4));
    const Vector r = engine.FindRotDirection(ridge);
    EXPECT_NEAR(DotD(r.coordinates, {-1, 1, 0}), 0.0, 1e-6);
    EXPECT_NEAR(DotD(r.coordinates, ridge.normal.coordinates), 0.0, 1e-6);
    EXPECT_NEAR(DotD(r.coordinates, r.coordinates), 1.0, 1e-6);
    EXPECT_GT(r.coordinates[2], 0.0f);
    EXPECT_EQ(r.coordinates, FixedCoordinateDirection(ridge, {{-1, 1, 0}}));
}

TEST_F(RotationDirection, FacetGivesItsOwnNormal) {
    const kFace facet = MakeFace(3, 2, {-1, 0, 0}, {1}, {3}, Identity(4));
    const Vector r = engine.FindRotDirection(facet);
    EXPECT_FLOAT_EQ(r.coordinates[0], -1.0f);
    EXPECT_FLOAT_EQ(r.coordinates[1], 0.0f);
    EXPECT_FLOAT_EQ(r.coordinates[2], 0.0f);
}

TEST_F(RotationDirection, AxisAlignedDefiningVectorMakesTheSystemSingular) {
    // Positions 2 and 3 hold (0, 0, 1) and (0, 0, 0): the defining vector (0, 0, -1) and the unit row
    // (0, 0, 1) are dependent, since every wanted direction has a zero last coordinate.
    const kFace ridge = MakeFace(3, 1, {0.6f, 0.8f, 0}, {2}, {2}, Identity(4));
    ASSERT_FALSE(AllFinite(FixedCoordinateDirection(ridge, {{0, 0, -1}})));

    const Vector r = engine.FindRotDirection(ridge);
    // The orthogonal complement of (0, 0, -1) and (0.6, 0.8, 0), signed by its largest axis residual.
    EXPECT_FLOAT_EQ(r.coordinates[0], 0.8f);
    EXPECT_FLOAT_EQ(r.coordinates[1], -0.6f);
    EXPECT_EQ(r.coordinates[2], 0.0f);
}

TEST_F(RotationDirection, VertexWithZeroFirstNormalCoordinate) {
    // The first column of the system is zero and no row can be exchanged in.
    const kFace vertex = MakeFace(3, 0, {0, 0.6f, 0.8f}, {}, {}, Identity(4));
    ASSERT_FALSE(AllFinite(FixedCoordinateDirection(vertex, {})));
    EXPECT_EQ(engine.FindRotDirection(vertex).coordinates, (std::vector<float>{1, 0, 0}));
}

TEST_F(RotationDirection, RejectsFacesWithoutADirection) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(engine.FindRotDirection(MakeFace(3, 0, {nan, 0, 1}, {}, {}, Identity(4))), kelvani::Error);
    EXPECT_THROW(engine.FindRotDirection(MakeFace(3, 3, {0, 0, 1}, {}, {}, Identity(4))), kelvani::Error);
    EXPECT_THROW(engine.FindRotDirection(MakeFace(2, 0, {0, 1}, {}, {}, Identity(4))), kelvani::Error);
    // k = 2 claimed, but the blocks give one defining vector.
    EXPECT_THROW(engine.FindRotDirection(MakeFace(3, 2, {0, 0, 1}, {0}, {2}, Identity(4))), kelvani::Error);
}

TEST(RotationDirectionExample, StartUpRisesToAFacetThroughTheSingularStep) {
    // The example problem file: c = (1, 0.5, 0.25), "zonoid" 0.3, the origin and the three unit points.
    ProcessAg engine("zonoid", 0.3f, 3, 4, MakePoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), {});
    const Vector start = MakeVector({-1, -0.5f, -0.25f});
    SortByStaticOrder(engine.data, start);  // (1, 0, 0), (0, 1, 0), (0, 0, 1), (0, 0, 0)

    kFace face = MakeFace(3, 0, start.coordinates, {}, {}, Identity(4));
    float squares = 0.0f;
    for (const float u : start.coordinates) squares = squares + u * u;
    const float factor = 1.0f / static_cast<float>(std::sqrt(double(squares)));
    for (float& u : face.normal.coordinates) u = u * factor;

    face = engine.RemoveOneDoF(face, engine.FindRotDirection(face));
    // The edge between (0, 0, 1) and (0, 0, 0): every direction orthogonal to it has a zero last
    // coordinate, so the fixed-coordinate system of the next step is singular.
    ASSERT_EQ(face.block_starts, (std::list<int>{2}));
    ASSERT_FALSE(AllFinite(FixedCoordinateDirection(face, {{0, 0, -1}})));

    face = engine.RemoveOneDoF(face, engine.FindRotDirection(face));
    EXPECT_EQ(face.k, 2);
    EXPECT_EQ(face.block_starts, (std::list<int>{1}));
    EXPECT_EQ(face.block_sizes, (std::list<int>{3}));
    // The facet a0 = 0: no weighted mean has a smaller first coordinate.
    EXPECT_FLOAT_EQ(face.normal.coordinates[0], -1.0f);
    EXPECT_NEAR(face.normal.coordinates[1], 0.0f, 1e-7f);
    EXPECT_NEAR(face.normal.coordinates[2], 0.0f, 1e-7f);
    EXPECT_NEAR(DotD(face.normal.coordinates, engine.CurrentExtremePoint(face.permutation)), 0.0, 1e-7);
}
