// The rule by which the walk method keeps the walk's own optimum: a . x >= b over the region and c . x
// within 1e-5 of the certified optimum, each within the rounding of a single-precision answer (1e-5 of
// |b| and of the optimum). A near-miss that falls short of b by 2.4e-5, and so beats the optimum by as
// much, is the exact answer's to give, not the walk's.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/solve/exact_method.h"
#include "support/cube_cloud.h"

namespace {

struct Judged {
    double factor;
    bool kept;
};

class WalkOptimumNearTheExactOne : public ::testing::TestWithParam<Judged> {};

}  // namespace

TEST_P(WalkOptimumNearTheExactOne, IsKeptOnlyWithinTheRule) {
    const kelvani::testsupport::RandomProblem problem = kelvani::testing::CubeCloudProblem(300, {3, 3, 3}, 2.0f);
    std::vector<double> points;
    for (const Point& p : problem.points) points.insert(points.end(), p.coordinates.begin(), p.coordinates.end());
    kelvani::SolveLimits limits;
    kelvani::ExactMethod exact(3, static_cast<int>(problem.points.size()), points.data(), problem.kind, problem.alpha, {},
                               limits);
    exact.Solve(std::vector<double>(problem.objective.begin(), problem.objective.end()), problem.rhs, limits);
    kelvani::Outcome outcome;
    exact.Into(outcome);
    ASSERT_EQ(outcome.status, kelvani::kOptimal);

    // x* times a factor: a . x and c . x move by that factor alike.
    std::vector<double> x = outcome.x;
    for (double& entry : x) entry *= GetParam().factor;
    const kelvani::Certificate judged = exact.Judge(x);
    EXPECT_EQ(static_cast<bool>(judged), GetParam().kept) << judged.what;
}

INSTANTIATE_TEST_SUITE_P(Factors, WalkOptimumNearTheExactOne,
                         ::testing::Values(Judged{1.0, true}, Judged{1.0 + 5e-6, true}, Judged{1.0 - 5e-6, true},
                                           Judged{1.0 - 2.4e-5, false}, Judged{1.0 + 2.4e-5, false}));
