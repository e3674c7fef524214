/*
 * Checks the linear solver behind kFace and the member_h arithmetic and copying of Facet. The
 * solver tests go through one helper that makes a fresh face per call, so no state passes from one
 * system to the next. Most expected values are compared exactly, which pins the order of the float
 * operations as well as the answer.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/legacy/error.h"
#include "kelvani/legacy/facet.h"
#include "kelvani/legacy/kface.h"

namespace {

using Matrix = std::vector<std::vector<float>>;

// The system's size comes from m and not from A or b, which lets a case pass a matrix larger or
// smaller than the dimension.
std::vector<float> Solve(int m, Matrix A, std::vector<float> b) {
    kFace face;
    face.dimension = m;
    return face.SolveLinearSystem(std::move(A), std::move(b));
}

// x is the whole returned vector, including entries past m: in larger_inputs 4 / 2 gives 2, and
// the 8 comes back from b untouched.
struct SolverCase {
    const char* name;
    int m;
    Matrix A;
    std::vector<float> b;
    std::vector<float> x;
};

class SolverCases : public ::testing::TestWithParam<SolverCase> {};

}  // namespace

TEST_P(SolverCases, GivesTheExpectedSolution) {
    const SolverCase& c = GetParam();
    EXPECT_EQ(Solve(c.m, c.A, c.b), c.x);
}

// In zero_pivot_exchanged the first row gives 3 for the second unknown, and 5 - 3 = 2 for the
// first. small_pivot_kept spells out its steps instead of -2000, so the rounding of 1/2000 matches
// bit for bit.
INSTANTIATE_TEST_SUITE_P(
    Pivoting, SolverCases,
    ::testing::Values(
        SolverCase{"one_by_one", 1, {{2}}, {4}, {2}},
        SolverCase{"zero_pivot_exchanged", 2, {{0, 1}, {1, 1}}, {3, 5}, {2, 3}},
        // 1/2000 is below the 0.001 threshold, so rows are exchanged although the pivot is usable.
        SolverCase{"small_pivot_exchanged", 2, {{1.0f / 2000, 1}, {1, 1}}, {1, 2},
                   Solve(2, {{1, 1}, {1.0f / 2000, 1}}, {2, 1})},
        // Nothing below to exchange with: the small pivot is used as it is.
        SolverCase{"small_pivot_kept", 2, {{1.0f / 2000, 1}, {0, 1}}, {1, 2},
                   {1.0f / (1.0f / 2000) - 2.0f * (1.0f / (1.0f / 2000)), 2}},
        // Only the leading m x m block and the first m entries of b take part.
        SolverCase{"larger_inputs", 1, {{2, 9}, {7, 7}}, {4, 8}, {2, 8}},
        SolverCase{"empty_system", 0, {}, {5}, {5}}),
    [](const ::testing::TestParamInfo<SolverCase>& info) { return info.param.name; });

TEST(SolverTest, SmallPivotExchangeChangesTheBits) {
    // Solving with the tiny pivot first would give a differently rounded answer: the exchange is real.
    const std::vector<float> x = Solve(2, {{1.0f / 2000, 1}, {1, 1}}, {1, 2});
    // The exact solution is 2000/1999 = 1.00050025 and 1998/1999 = 0.99949975.
    EXPECT_NEAR(x[0], 1.0005f, 1e-4f);
    EXPECT_NEAR(x[1], 0.9995f, 1e-4f);
}

TEST(SolverTest, SingularSystemReturnsNonFiniteValuesSilently) {
    const std::vector<float> x = Solve(2, {{0, 1}, {0, 1}}, {1, 1});
    ASSERT_EQ(x.size(), 2u);
    // The first column is all zero, so no exchange finds a pivot; which component turns infinite
    // or NaN is left open.
    EXPECT_FALSE(std::isfinite(x[0]) && std::isfinite(x[1]));
}

TEST(SolverTest, RejectsSystemsSmallerThanTheDimension) {
    // Too few rows, then too short a b, then too short a row.
    EXPECT_THROW(Solve(2, {{1, 0}}, {1, 1}), kelvani::Error);
    EXPECT_THROW(Solve(2, {{1, 0}, {0, 1}}, {1}), kelvani::Error);
    EXPECT_THROW(Solve(2, {{1}, {0, 1}}, {1, 1}), kelvani::Error);
}

TEST(FacetTest, AbsoluteMemberH) {
    Facet facet;
    facet.dimension = 3;
    facet.normal = Vector(3);
    facet.normal.coordinates = {0, 0, 1};
    Point e(3);
    e.coordinates = {2, 3, 5};
    facet.CalculateAbsoluteMemberH(e);
    EXPECT_EQ(facet.member_h, -5.0f);

    facet.dimension = 2;
    facet.normal = Vector(2);
    facet.normal.coordinates = {0.6f, 0.8f};
    e = Point(2);
    e.coordinates = {-1, -2};
    facet.CalculateAbsoluteMemberH(e);
    EXPECT_EQ(facet.member_h, -(0.6f * -1.0f + 0.8f * -2.0f));

    // Normal of dimension 2 on a facet of dimension 3: only two components take part.
    facet.dimension = 3;
    e = Point(3);
    e.coordinates = {1, 1, 7};
    facet.CalculateAbsoluteMemberH(e);
    EXPECT_EQ(facet.member_h, -(0.6f + 0.8f));

    facet.dimension = 0;
    facet.CalculateAbsoluteMemberH(e);
    EXPECT_EQ(facet.member_h, 0.0f);
    // The empty sum 0 is negated to -0.0f, which compares equal to 0.0f, so the sign needs its own
    // check.
    EXPECT_TRUE(std::signbit(facet.member_h));
}

TEST(FacetTest, CopiesAreIndependent) {
    kFace face;
    face.dimension = 3;
    face.k = 2;
    face.block_starts = {0};
    face.block_sizes = {3};
    face.permutation = {2, 0, 1};
    Facet original(face);
    EXPECT_EQ(original.permutation, face.permutation);
    EXPECT_TRUE(original.vertices.empty());
    for (int i = 0; i < 3; ++i) {
        ExtremePoint p;
        p.dimension = 3;
        p.coordinates = {float(i), 0, 0};
        original.vertices.push_back(p);
    }
    Facet copy(original);
    // One change to an element and one to the count: shared storage would show either in the
    // original.
    copy.vertices.front().coordinates[0] = 42;
    copy.vertices.pop_back();
    ASSERT_EQ(original.vertices.size(), 3u);
    EXPECT_EQ(original.vertices.front().coordinates[0], 0.0f);
    EXPECT_EQ(copy.vertices.size(), 2u);
}
