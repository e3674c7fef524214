// The exact solve at the rounding limit and in the span of the data, through the in-memory entry:
// origins a billionth of the radius inside or outside the region decided as the data decide them, an
// origin nearer the boundary than double precision resolves reported as such, more dimensions than
// points solved in the points' span within a small memory limit and judged by the LP solver, and a
// cancel honoured inside the passes before the first step.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/kelvani.h"
#include "support/lp_oracle.h"
#include "support/memory_problem.h"
#include "support/reference_weights.h"

namespace {

using kelvani::testing::MemoryTestProblem;

struct Solved {
    int status = KELVANI_ERROR;
    double value = 0.0;
    std::string error;
};

Solved SolveInMemory(const MemoryTestProblem& problem, const kelvani_options* options = nullptr) {
    const kelvani_problem view = problem.View();
    kelvani_result result;
    Solved solved;
    solved.status = kelvani_solve(&view, options, &result);
    if (solved.status == KELVANI_OPTIMAL) solved.value = result.objective_value;
    solved.error = result.error;
    kelvani_result_free(&result);
    return solved;
}

// A cloud of radius about R in 3-D whose region (the hull: "manual", or geometrical weights with
// alpha = 0, all weight on the last rank) has the face x_1 = delta R holding (delta R, 0, 0), every other
// point beyond it: the origin lies delta R outside the region (inside for delta < 0), exactly so.
MemoryTestProblem FaceAtDelta(double radius, double delta, const char* kind, std::uint64_t seed) {
    std::mt19937_64 bits(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    MemoryTestProblem problem;
    problem.objective = {1.0, 0.0, 0.1};
    problem.rhs = 1.0;
    problem.kind = kind;
    problem.alpha = 0.0;
    const double face = delta * radius;
    const double corners[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& corner : corners) {
        problem.points.insert(problem.points.end(), {face, 0.5 * radius * corner[0], 0.5 * radius * corner[1]});
    }
    for (int j = 0; j < 56; ++j) {
        problem.points.insert(problem.points.end(), {std::fabs(uniform(bits)) * radius + 2.0 * std::fabs(face) + 1e-3 * radius,
                                                     uniform(bits) * radius, uniform(bits) * radius});
    }
    return problem;
}

struct KnifeEdge {
    double radius;
    double delta;
};

class OriginNearTheBoundary : public ::testing::TestWithParam<KnifeEdge> {};

}  // namespace

// An origin outside by delta R leaves the ray entering at t = delta R (c_1 = 1): the optimum is
// b / (delta R); inside by as much, there is no solution.
TEST_P(OriginNearTheBoundary, IsDecidedAsTheDataDecideIt) {
    const KnifeEdge edge = GetParam();
    for (const char* kind : {"manual", "geometrical"}) {
        SCOPED_TRACE(std::string(kind) + ", radius " + std::to_string(edge.radius) + ", delta " + std::to_string(edge.delta));
        const MemoryTestProblem outside = FaceAtDelta(edge.radius, edge.delta, kind, 11);
        const Solved optimal = SolveInMemory(outside);
        ASSERT_EQ(optimal.status, KELVANI_OPTIMAL) << optimal.error;
        const double expected = 1.0 / (edge.delta * edge.radius);
        EXPECT_NEAR(optimal.value, expected, 1e-6 * expected);

        const Solved none = SolveInMemory(FaceAtDelta(edge.radius, -edge.delta, kind, 11));
        EXPECT_EQ(none.status, KELVANI_NO_SOLUTION) << none.error;
    }
}

INSTANTIATE_TEST_SUITE_P(BillionthsOfTheRadius, OriginNearTheBoundary,
                         ::testing::Values(KnifeEdge{3.0, 0.9e-9}, KnifeEdge{3.0, 1.6e-9}, KnifeEdge{16.0, 1e-9},
                                           KnifeEdge{16.0, 1.6e-9}));

// An origin 1e-15 of the radius outside the region lies nearer its boundary than the rounding of the
// sums that would decide it: neither outcome is claimed.
TEST(OriginNearTheBoundary, WithinTheRoundingIsNotDecided) {
    const Solved solved = SolveInMemory(FaceAtDelta(3.0, 1e-15, "manual", 11));
    EXPECT_EQ(solved.status, KELVANI_ERROR);
    EXPECT_NE(solved.error.find("cannot be decided in double precision: the origin lies within"), std::string::npos)
        << solved.error;
}

namespace {

// n points of d coordinates uniform in [1, 2] and c their centre: the ray meets the region there.
MemoryTestProblem Wide(int d, int n, const char* kind, double alpha, std::uint64_t seed) {
    std::mt19937_64 bits(seed);
    std::uniform_real_distribution<double> uniform(1.0, 2.0);
    MemoryTestProblem problem;
    problem.kind = kind;
    problem.alpha = alpha;
    problem.rhs = 1.0;
    problem.objective.assign(static_cast<std::size_t>(d), 0.0);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < d; ++i) {
            const double x = uniform(bits);
            problem.points.push_back(x);
            problem.objective[static_cast<std::size_t>(i)] += x / n;
        }
    }
    // Off the centre a little, towards the first point, so that the ray meets a face of the region.
    for (int i = 0; i < d; ++i) problem.objective[static_cast<std::size_t>(i)] += 0.05 * (problem.points[static_cast<std::size_t>(i)] - problem.objective[static_cast<std::size_t>(i)]);
    return problem;
}

}  // namespace

// More dimensions than points: the solve runs in the n coordinates of the points' span, so a problem of
// 5000 dimensions and 3 points fits a memory limit of 1 MB (its master was once dense on 5001 rows),
// and each answer agrees with the LP judge run in the points' own span.
TEST(MoreDimensionsThanPoints, SolvedInThePointsSpan) {
    kelvani_options tight{};
    tight.memory_limit_bytes = std::size_t{1} << 20;
    const Solved small = SolveInMemory(Wide(5000, 3, "zonoid", 0.5, 1), &tight);
    EXPECT_EQ(small.status, KELVANI_OPTIMAL) << small.error;

    for (const auto& [d, n, kind] : {std::tuple{2000, 5, "zonoid"}, std::tuple{600, 40, "ECH"}, std::tuple{300, 12, "manual"}}) {
        SCOPED_TRACE(std::to_string(d) + " dimensions, " + std::to_string(n) + " points, " + kind);
        const MemoryTestProblem problem = Wide(d, n, kind, 0.25, 2);
        const Solved solved = SolveInMemory(problem);
        kelvani::testsupport::LpProblem lp;
        lp.dimension = d;
        lp.objective = problem.objective;
        lp.rhs = problem.rhs;
        for (int j = 0; j < n; ++j) {
            lp.points.emplace_back(problem.points.begin() + j * d, problem.points.begin() + (j + 1) * d);
        }
        lp.weights = kelvani::testsupport::ReferenceWeights(kind, 0.25f, n);
        const kelvani::testsupport::LpAnswer truth =
            kelvani::testsupport::SolveInDataSpan(lp, kelvani::testsupport::SolveByColumnGeneration);
        ASSERT_EQ(truth.status, kelvani::testsupport::LpStatus::kOptimal);
        ASSERT_EQ(solved.status, KELVANI_OPTIMAL) << solved.error;
        EXPECT_NEAR(solved.value, truth.value, 1e-6 * std::fabs(truth.value));
    }
}

namespace {

int CancelAtOnce(void*) { return 1; }

}  // namespace

// The passes over the points poll the limits chunk by chunk: a cancel that answers yes at once stops
// a solve of 200000 points before its first step (its first oracle call of the column generation).
TEST(LimitsInsideThePasses, StopTheSolveBeforeItsFirstStep) {
    MemoryTestProblem problem = Wide(3, 200000, "ECH", 0.25, 3);
    kelvani_options options{};
    options.cancel = CancelAtOnce;
    const Solved solved = SolveInMemory(problem, &options);
    EXPECT_EQ(solved.status, KELVANI_CANCELLED);
    EXPECT_NE(solved.error.find(" and 0 iterations"), std::string::npos) << solved.error;
}
