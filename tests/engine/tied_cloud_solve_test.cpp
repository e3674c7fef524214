// Integer clouds tie many projections exactly; the walk's faces then name too few of the tied points
// and its plain answer does not certify. These problems failed that way; they must now solve, with the
// outcome an independent LP solve of the same problem gives.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/region/region_check.h"
#include "engine/solve/solve.h"
#include "support/held_problem.h"
#include "support/lp_oracle.h"
#include "engine/engine_fixture.h"
#include "support/oracle_problem.h"

namespace {

namespace ts = kelvani::testsupport;

struct TiedProblem {
    std::string name;
    std::string kind;
    float alpha;
    std::vector<float> c;
    float b;
    std::vector<std::vector<float>> points;
};

std::ostream& operator<<(std::ostream& out, const TiedProblem& problem) { return out << problem.name; }

ts::LpStatus AsLpStatus(int status) {
    switch (status) {
        case kelvani::kUnlimited: return ts::LpStatus::kUnlimited;
        case kelvani::kNoSolution: return ts::LpStatus::kNoSolution;
        default: return ts::LpStatus::kOptimal;
    }
}

class TiedCloudSolve : public ::testing::TestWithParam<TiedProblem> {};

TEST_P(TiedCloudSolve, AgreesWithTheLinearProgram) {
    const TiedProblem& problem = GetParam();
    const int d = static_cast<int>(problem.c.size());
    const int n = static_cast<int>(problem.points.size());
    kelvani::CheckRegion(problem.kind, problem.alpha, d, n, 0, kelvani::KindWords::kStrict);
    ProcessAg engine(problem.kind, problem.alpha, d, n, kelvani::testing::MakePoints(problem.points), {});
    const ts::LpAnswer truth = ts::SolveByColumnGeneration(ts::OracleProblemOf(engine, problem.c, problem.b));

    const kelvani::Outcome outcome = kelvani::testing::SolveHeld({problem.kind, problem.alpha, problem.c, problem.b, problem.points});
    ASSERT_EQ(outcome.ending, kelvani::Ending::kSolved) << outcome.message;

    ASSERT_EQ(ts::ToString(AsLpStatus(outcome.status)), ts::ToString(truth.status)) << outcome.certificate;
    if (truth.status == ts::LpStatus::kOptimal) {
        double value = 0.0;
        for (int i = 0; i < d; ++i) value += static_cast<double>(problem.c[i]) * outcome.x[i];
        EXPECT_NEAR(value, truth.value, 1e-4 * std::max(1.0, std::fabs(truth.value)));
    }
}

// n points of the integer grid in [-4, 4]^2 strewn around the origin, nearly all of them repeated
// several times: every face of the region ties whole runs of duplicate points.
std::vector<std::vector<float>> CrowdedIntegerSquare(int n) {
    std::vector<std::vector<float>> points;
    for (int k = 0; k < n; ++k) {
        points.push_back({std::round(4.0f * std::sin(2.3f * static_cast<float>(k))),
                          std::round(4.0f * std::cos(1.7f * static_cast<float>(k)))});
    }
    return points;
}

INSTANTIATE_TEST_SUITE_P(
    CrowdedSquares, TiedCloudSolve,
    ::testing::Values(TiedProblem{"NoSolution", "ECH", 0.3f, {1, 2}, 1.0f, CrowdedIntegerSquare(150)},
                      TiedProblem{"OptimumWhereTheRayLeaves", "ECH", 0.3f, {1, 2}, -1.0f, CrowdedIntegerSquare(150)}),
    [](const ::testing::TestParamInfo<TiedProblem>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    IntegerClouds, TiedCloudSolve,
    ::testing::Values(TiedProblem{"EchStar5D",
                                  "ECH*",
                                  0.5f,
                                  {-1, 2, 2, 3, 2},
                                  1.0f,
                                  {{0, -1, 0, 0, 3},  {1, -4, 0, 0, 3},  {-4, -1, -2, 4, -1}, {0, 3, -4, 2, 0},
                                   {-5, -1, 1, 1, 1}, {-1, 2, 1, -2, 1}, {-2, 2, 3, 1, 1},   {2, -1, 0, 1, 0},
                                   {-2, 1, 2, 0, -2}, {1, 1, 0, 1, 3},   {-1, 0, -2, 3, 0},  {3, 1, 0, 1, -1},
                                   {5, 3, -2, -3, -2}, {1, 1, 2, -1, 1}, {1, 3, 3, 1, 0},    {4, 1, 1, -4, -3},
                                   {3, 2, 0, 1, 3}}}),
    [](const ::testing::TestParamInfo<TiedProblem>& info) { return info.param.name; });

}  // namespace
