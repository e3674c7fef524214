#include "engine/solve.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/region_check.h"
#include "kelvani/error.h"

namespace {

struct Problem {
    std::string kind;
    float alpha;
    std::vector<float> c;
    float b;
    std::vector<std::vector<float>> points;
};

kelvani::SolveOutcome Solve(const Problem& problem) {
    const int d = static_cast<int>(problem.c.size());
    const int n = static_cast<int>(problem.points.size());
    std::vector<Point> data;
    for (const auto& coordinates : problem.points) {
        Point p(d);
        p.coordinates = coordinates;
        data.push_back(p);
    }
    kelvani::CheckRegion(problem.kind, problem.alpha, d, n, 0);
    ProcessAg engine(problem.kind, problem.alpha, d, n, data, {});
    Point objective(d);
    objective.coordinates = problem.c;
    return kelvani::SolveProblem(engine, Point(d), objective, problem.b);
}

double Value(const Problem& problem, const std::vector<float>& x) {
    double value = 0;
    for (std::size_t i = 0; i < x.size(); ++i) value += double(problem.c[i]) * x[i];
    return value;
}

}  // namespace

// Problems on which the plain walk goes wrong, with their true outcomes.
TEST(SolveTest, OptimumReachedOnlyThroughAnUnconditionalPick) {
    const Problem problem{"manual", 0.5f, {1, 1}, 1, {{1, 1.5f}, {3, 1}, {2.5f, 3.2f}}};
    const kelvani::SolveOutcome outcome = Solve(problem);
    ASSERT_EQ(outcome.status, kelvani::kOptimal) << outcome.certificate;
    EXPECT_NEAR(outcome.x[0], 1.0 / 7, 1e-5);
    EXPECT_NEAR(outcome.x[1], 4.0 / 7, 1e-5);
}

TEST(SolveTest, LineMissingTheRegionIsUnlimited) {
    const Problem problem{"manual", 0.5f, {1, 1}, 1, {{0.3f, -0.8f}, {3.3f, 1.2f}, {0.5f, -2.8f}}};
    EXPECT_EQ(Solve(problem).status, kelvani::kUnlimited);
}

TEST(SolveTest, RegionBehindTheOriginIsUnlimited) {
    const Problem problem{"manual", 0.5f, {1, 1}, 1, {{-3, -2}, {-1.5f, -3.6f}, {-2, -1.2f}}};
    EXPECT_EQ(Solve(problem).status, kelvani::kUnlimited);
}

TEST(SolveTest, NegativeRightHandSideTakesTheExitFacet) {
    const Problem problem{"manual", 0.5f, {1, 1}, -1, {{1.5f, 1}, {1, 3}, {3.2f, 2.5f}}};
    const kelvani::SolveOutcome outcome = Solve(problem);
    ASSERT_EQ(outcome.status, kelvani::kOptimal) << outcome.certificate;
    EXPECT_NEAR(outcome.x[0], -0.0704, 1e-3);
    EXPECT_NEAR(outcome.x[1], -0.3099, 1e-3);
    EXPECT_NEAR(Value(problem, outcome.x), -27.0 / 71, 1e-5);
}

TEST(SolveTest, OutcomeDoesNotDependOnTheScaleOfTheObjective) {
    Problem problem{"manual", 0.5f, {1e-7f, 1e-7f}, 1, {{1, 1.5f}, {3, 1}, {2.5f, 3.2f}}};
    const kelvani::SolveOutcome outcome = Solve(problem);
    ASSERT_EQ(outcome.status, kelvani::kOptimal) << outcome.certificate;
    EXPECT_NEAR(outcome.x[0], 1.0 / 7, 1e-5);
}

TEST(SolveTest, NearlyRightAngledTurnIsNotSkipped) {
    // From the start facet of this square the rotation meets the next edge at a ratio of about 2e7 (a
    // turn a hair below 90 degrees); turning past it would land on the square's diagonal.
    const Problem problem{"manual", 1, {1, 1}, 2, {{1, 2}, {3, 1}, {2, 4}, {4, 3}}};
    const kelvani::SolveOutcome outcome = Solve(problem);
    ASSERT_EQ(outcome.status, kelvani::kOptimal) << outcome.certificate;
    EXPECT_NEAR(outcome.x[0], 0.4, 1e-6);
    EXPECT_NEAR(outcome.x[1], 0.8, 1e-6);
    EXPECT_NEAR(Value(problem, outcome.x), 1.2, 1e-6);
}
