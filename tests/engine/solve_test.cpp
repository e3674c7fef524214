#include "engine/solve/solve.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/held_problem.h"

namespace {

using Problem = kelvani::testing::HeldProblem;

template <typename Real>
double Value(const Problem& problem, const std::vector<Real>& x) {
    double value = 0;
    for (std::size_t i = 0; i < x.size(); ++i) value += double(problem.c[i]) * x[i];
    return value;
}

}  // namespace

// Every problem is solved by both methods: the exact solve and the walk, whose answers must agree.
class SolveTest : public ::testing::TestWithParam<kelvani::SolveMethod> {
protected:
    kelvani::Outcome Solve(const Problem& problem, bool keep_facets = false) const {
        kelvani::testing::HeldSolve how;
        how.method = GetParam();
        how.keep_facets = keep_facets;
        kelvani::Outcome outcome = kelvani::testing::SolveHeld(problem, how);
        EXPECT_EQ(outcome.ending, kelvani::Ending::kSolved) << outcome.message;
        return outcome;
    }
};

INSTANTIATE_TEST_SUITE_P(Methods, SolveTest, ::testing::Values(kelvani::SolveMethod::kExact, kelvani::SolveMethod::kWalk),
                         [](const auto& info) { return info.param == kelvani::SolveMethod::kExact ? "Exact" : "Walk"; });

// Problems on which the plain walk goes wrong, with their true outcomes.
TEST_P(SolveTest, OptimumReachedOnlyThroughAnUnconditionalPick) {
    const Problem problem{"manual", 0.5f, {1, 1}, 1, {{1, 1.5f}, {3, 1}, {2.5f, 3.2f}}};
    const kelvani::Outcome outcome = Solve(problem);
    ASSERT_EQ(outcome.status, kelvani::kOptimal) << outcome.certificate;
    EXPECT_NEAR(outcome.x[0], 1.0 / 7, 1e-5);
    EXPECT_NEAR(outcome.x[1], 4.0 / 7, 1e-5);
}

TEST_P(SolveTest, LineMissingTheRegionIsUnlimited) {
    const Problem problem{"manual", 0.5f, {1, 1}, 1, {{0.3f, -0.8f}, {3.3f, 1.2f}, {0.5f, -2.8f}}};
    EXPECT_EQ(Solve(problem).status, kelvani::kUnlimited);
}

TEST_P(SolveTest, RegionBehindTheOriginIsUnlimited) {
    const Problem problem{"manual", 0.5f, {1, 1}, 1, {{-3, -2}, {-1.5f, -3.6f}, {-2, -1.2f}}};
    EXPECT_EQ(Solve(problem).status, kelvani::kUnlimited);
}

TEST_P(SolveTest, NegativeRightHandSideTakesTheExitFacet) {
    const Problem problem{"manual", 0.5f, {1, 1}, -1, {{1.5f, 1}, {1, 3}, {3.2f, 2.5f}}};
    const kelvani::Outcome outcome = Solve(problem);
    ASSERT_EQ(outcome.status, kelvani::kOptimal) << outcome.certificate;
    EXPECT_NEAR(outcome.x[0], -0.0704, 1e-3);
    EXPECT_NEAR(outcome.x[1], -0.3099, 1e-3);
    EXPECT_NEAR(Value(problem, outcome.x), -27.0 / 71, 1e-5);
}

TEST_P(SolveTest, OutcomeDoesNotDependOnTheScaleOfTheObjective) {
    Problem problem{"manual", 0.5f, {1e-7f, 1e-7f}, 1, {{1, 1.5f}, {3, 1}, {2.5f, 3.2f}}};
    const kelvani::Outcome outcome = Solve(problem);
    ASSERT_EQ(outcome.status, kelvani::kOptimal) << outcome.certificate;
    EXPECT_NEAR(outcome.x[0], 1.0 / 7, 1e-5);
}

TEST_P(SolveTest, NearlyRightAngledTurnIsNotSkipped) {
    // From the start facet of this square the rotation meets the next edge at a ratio of about 2e7 (a
    // turn a hair below 90 degrees); turning past it would land on the square's diagonal.
    const Problem problem{"manual", 1, {1, 1}, 2, {{1, 2}, {3, 1}, {2, 4}, {4, 3}}};
    const kelvani::Outcome outcome = Solve(problem);
    ASSERT_EQ(outcome.status, kelvani::kOptimal) << outcome.certificate;
    EXPECT_NEAR(outcome.x[0], 0.4, 1e-6);
    EXPECT_NEAR(outcome.x[1], 0.8, 1e-6);
    EXPECT_NEAR(Value(problem, outcome.x), 1.2, 1e-6);
}

TEST_P(SolveTest, OneDimensionalRegionIsAnInterval) {
    // zonoid 1/2 on three points has weights (0, 1/3, 2/3): D runs from 2/3 of the smallest point plus
    // 1/3 of the next to 2/3 of the largest plus 1/3 of the next.
    struct Case {
        float c;
        std::vector<std::vector<float>> points;
        int status;
        double x;
    };
    const Case cases[] = {
        {1, {{1}, {2}, {4}}, kelvani::kOptimal, 1.5},       // D = [4/3, 10/3]: x >= 2 / (4/3)
        {-1, {{-1}, {-2}, {-4}}, kelvani::kOptimal, -1.5},  // D = [-10/3, -4/3]: x <= 2 / (-4/3)
        {1, {{-1}, {2}, {4}}, kelvani::kNoSolution, 0},     // D = [0, 10/3] holds the origin
        {-1, {{1}, {2}, {4}}, kelvani::kUnlimited, 0},      // x >= 1.5 and c x falls without bound
    };
    for (const Case& c : cases) {
        const Problem problem{"zonoid", 0.5f, {c.c}, 2, c.points};
        const kelvani::Outcome outcome = Solve(problem);
        ASSERT_EQ(outcome.status, c.status) << "c = " << c.c << ", first point " << c.points[0][0];
        if (c.status == kelvani::kOptimal) {
            EXPECT_NEAR(outcome.x[0], c.x, 1e-6) << "c = " << c.c;
        }
    }
}

TEST_P(SolveTest, SinglePointRegionIsDecidedDirectly) {
    // One data point: every weight vector makes D that point m, and the constraint is m . x >= b.
    struct Case {
        std::vector<float> m;
        std::vector<float> c;
        float b;
        int status;
        std::vector<float> x;
    };
    const Case cases[] = {
        {{3, 4}, {6, 8}, 5, kelvani::kOptimal, {0.6f, 0.8f}},  // c = 2 m: m . x = b, as x = b m / |m|^2
        {{3, 4}, {-6, -8}, 5, kelvani::kUnlimited, {}},        // c a negative multiple of m
        {{3, 4}, {1, 0}, 5, kelvani::kUnlimited, {}},          // c not along m
        {{0, 0}, {1, 0}, 5, kelvani::kNoSolution, {}},         // 0 . x >= 5 never holds
        {{0, 0}, {1, 0}, -5, kelvani::kUnlimited, {}},         // 0 . x >= -5 always holds
    };
    for (const Case& c : cases) {
        const Problem problem{"zonoid", 0.5f, c.c, c.b, {c.m}};
        const kelvani::Outcome outcome = Solve(problem);
        ASSERT_EQ(outcome.status, c.status) << "m = (" << c.m[0] << ", " << c.m[1] << "), b = " << c.b;
        if (c.status != kelvani::kOptimal) continue;
        // Every x on the line m . x = b is optimal; the value is that of the one given.
        EXPECT_NEAR(Value(Problem{"", 0, c.m, 0, {}}, outcome.x), c.b, 1e-5);
        EXPECT_NEAR(Value(problem, outcome.x), Value(problem, c.x), 1e-5);
    }
}

// The facets a solve keeps go to its outcome: the facets around the answer (the exact solve) or those
// the walk stood on, the deciding facet last. A solve that keeps nothing gives the same outcome, bit for
// bit.
TEST_P(SolveTest, KeptFacetsEndWithTheDecidingOne) {
    const Problem problem{"zonoid", 0.4f, {2.4f, 2.6f, 2.3f}, 1,
                          {{1, 1.5f, 2}, {3, 1, 2.5f}, {2.5f, 3.2f, 1}, {2, 2, 4}, {4, 3, 3}, {1.5f, 4, 2}, {3, 3.5f, 1.5f}}};
    const kelvani::Outcome recorded = Solve(problem, true);
    ASSERT_EQ(recorded.status, kelvani::kOptimal) << recorded.certificate;
    ASSERT_GT(recorded.facets.size(), 1u);
    // The deciding facet is the solve's, in the engine's single precision.
    const std::vector<float> normal(recorded.normal.begin(), recorded.normal.end());
    EXPECT_EQ(recorded.facets.back().normal, std::vector<double>(normal.begin(), normal.end()));
    EXPECT_EQ(static_cast<float>(recorded.facets.back().h), static_cast<float>(recorded.h));

    const kelvani::Outcome outcome = Solve(problem);
    EXPECT_TRUE(outcome.facets.empty());
    EXPECT_EQ(outcome.x, recorded.x);
    EXPECT_EQ(outcome.passes, recorded.passes);
    EXPECT_EQ(outcome.certificate, recorded.certificate);
}
