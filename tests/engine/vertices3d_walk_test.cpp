// Corners of the facets that real solves record, on random three-dimensional clouds: every corner
// lies on its facet's hyperplane, the corners run once around a convex polygon, and the facet that
// decides the optimum is the last one recorded, which is where the viewer looks for it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/solve/solve.h"
#include "support/held_problem.h"
#include "support/random_problems.h"

namespace {

using kelvani::testsupport::CloudShape;
using kelvani::testsupport::GeneratorOptions;
using kelvani::testsupport::ProblemGenerator;
using kelvani::testsupport::RandomProblem;

using Corner = std::vector<double>;

Corner Minus(const Corner& a, const Corner& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Corner CrossOf(const Corner& a, const Corner& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double DotOf(const Corner& a, const Corner& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

std::vector<Corner> CornersOf(const kelvani::FacetRecord& facet) {
    std::vector<Corner> corners;
    for (std::size_t at = 0; at + 3 <= facet.corners.size(); at += 3) {
        corners.push_back({facet.corners[at], facet.corners[at + 1], facet.corners[at + 2]});
    }
    return corners;
}

void ExpectConvexBoundary(const kelvani::FacetRecord& facet, double scale) {
    const std::vector<Corner> corners = CornersOf(facet);
    const Corner& normal = facet.normal;
    const double tolerance = 1e-4 * scale;
    for (const Corner& c : corners) {
        EXPECT_NEAR(DotOf(normal, c) + facet.h, 0, tolerance) << "a corner off the facet's hyperplane";
    }
    // A convex polygon walked once around turns the same way at every corner, through one full turn
    // in all. Corners that coincide (a degenerate edge) are passed over.
    std::vector<Corner> distinct;
    for (const Corner& c : corners) {
        if (distinct.empty() || std::sqrt(DotOf(Minus(c, distinct.back()), Minus(c, distinct.back()))) > tolerance) {
            distinct.push_back(c);
        }
    }
    while (distinct.size() > 1 &&
           std::sqrt(DotOf(Minus(distinct.front(), distinct.back()), Minus(distinct.front(), distinct.back()))) <= tolerance) {
        distinct.pop_back();
    }
    ASSERT_GE(distinct.size(), 3u) << "the corners do not span a polygon";
    const std::size_t k = distinct.size();
    std::vector<double> turns;  // the signed turn at each corner, about the facet's normal
    double turning = 0;
    for (std::size_t i = 0; i < k; ++i) {
        const Corner in = Minus(distinct[i], distinct[(i + k - 1) % k]);
        const Corner out = Minus(distinct[(i + 1) % k], distinct[i]);
        turns.push_back(std::atan2(DotOf(CrossOf(in, out), normal), DotOf(in, out)));
        turning += turns.back();
    }
    EXPECT_NEAR(std::fabs(turning), 2 * M_PI, 1e-3) << "the corners do not run once around the facet";
    for (const double turn : turns) EXPECT_GE(turn * turning, -1e-3) << "the boundary turns back";
}

}  // namespace

TEST(VertexEnumerationOnSolves, CornersRunAroundEachRecordedFacet) {
    GeneratorOptions options;
    options.min_dimension = 3;
    options.max_dimension = 3;
    options.max_small_points = 25;
    options.large_share = 0;
    options.grid_share = 0;
    options.flat_share = 0;
  for (const kelvani::SolveMethod method : {kelvani::SolveMethod::kExact, kelvani::SolveMethod::kWalk}) {
    SCOPED_TRACE(method == kelvani::SolveMethod::kExact ? "exact: the optimum's facet and its neighbours" : "walk: the facets stood on");
    ProblemGenerator generator(20261222, options);
    kelvani::testing::HeldSolve how;
    how.method = method;
    how.keep_facets = true;
    how.keep_corners = true;

    int facets_checked = 0;
    int optimal_solves = 0;
    for (int i = 0; i < 40; ++i) {
        const RandomProblem problem = generator.Next();
        ASSERT_EQ(problem.shape, CloudShape::kSpread);
        SCOPED_TRACE(problem.Describe());
        kelvani::testing::HeldProblem held{problem.kind, problem.alpha, problem.objective, problem.rhs, {}};
        for (const Point& p : problem.points) held.points.push_back(p.coordinates);
        const kelvani::Outcome outcome = kelvani::testing::SolveHeld(held, how);
        // No certified outcome: the run writes an error report and draws nothing.
        if (outcome.ending != kelvani::Ending::kSolved || outcome.status != kelvani::kOptimal) continue;
        ++optimal_solves;
        ASSERT_FALSE(outcome.facets.empty());
        // The deciding facet last: the walk's own, or the facet of the region the exact optimum's ray
        // enters through, whose normal the solve's matches to its tolerance.
        const kelvani::FacetRecord& deciding = outcome.facets.back();
        if (method == kelvani::SolveMethod::kWalk) {
            const std::vector<float> normal(outcome.normal.begin(), outcome.normal.end());
            EXPECT_EQ(deciding.normal, std::vector<double>(normal.begin(), normal.end()))
                << "the deciding facet is not the last one recorded";
        } else {
            for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(deciding.normal[i], outcome.normal[i], 1e-4) << "the deciding facet is not the last one";
        }

        double scale = 1;
        for (const Point& p : problem.points)
            for (float c : p.coordinates) scale = std::max(scale, static_cast<double>(std::fabs(c)));
        for (const kelvani::FacetRecord& facet : outcome.facets) {
            const std::size_t corners = facet.corners.size() / 3;
            EXPECT_TRUE(corners == 3 || corners == 4 || corners == 6) << corners << " corners";
            ExpectConvexBoundary(facet, scale);
            ++facets_checked;
        }
    }
    EXPECT_GE(optimal_solves, 10);
    EXPECT_GE(facets_checked, 20);
  }
}
