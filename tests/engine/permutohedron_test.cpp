/*
 * Tests majorisation by a weight vector and projection onto the hull of all its orderings.
 * MajorisationExcess is held to hand-computed values first, because the random projection test
 * then uses it to decide whether a projected point lies in the hull. The projection itself is
 * checked on a point that must not move, on a segment with known answers, and against every vertex
 * of small random hulls.
 */
#include "engine/permutohedron.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct ExcessCase {
    const char* name;
    std::vector<double> lambda;
    std::vector<double> weights;
    double excess;
};

class ExcessCases : public ::testing::TestWithParam<ExcessCase> {};

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

}  // namespace

TEST_P(ExcessCases, MeasureTheLargestPartialSumExcess) {
    const ExcessCase& c = GetParam();
    EXPECT_NEAR(kelvani::MajorisationExcess(c.lambda, c.weights), c.excess, 1e-15);
}

// Each excess compares partial sums of both vectors taken largest first. For "negative_entry",
// 0.6, 0.5, -0.1 against 0.5, 0.3, 0.2 gives differences 0.1, 0.3 and 0, so the excess is 0.3. For
// "sums_differ" only the full sums differ, 1.1 against 1.
INSTANTIATE_TEST_SUITE_P(Majorisation, ExcessCases,
                         ::testing::Values(ExcessCase{"a_vertex", {0.2, 0.5, 0.3}, {0.5, 0.3, 0.2}, 0},
                                           ExcessCase{"the_mean", {1.0 / 3, 1.0 / 3, 1.0 / 3}, {0.5, 0.3, 0.2}, 0},
                                           ExcessCase{"largest_too_big", {0.6, 0.2, 0.2}, {0.5, 0.3, 0.2}, 0.1},
                                           ExcessCase{"two_largest_too_big", {0.45, 0.45, 0.1}, {0.5, 0.3, 0.2}, 0.1},
                                           ExcessCase{"sums_differ", {0.5, 0.3, 0.3}, {0.5, 0.3, 0.2}, 0.1},
                                           ExcessCase{"negative_entry", {0.5, 0.6, -0.1}, {0.5, 0.3, 0.2}, 0.3},
                                           ExcessCase{"zero_weights_allow_only_zero", {0.1, -0.1}, {0, 0}, 0.1}),
                         [](const ::testing::TestParamInfo<ExcessCase>& info) { return info.param.name; });

TEST(MajorisationExcessTest, NotANumberIsNeverMajorised) {
    // A NaN result fails any "excess <= tolerance" test, whereas a running std::max starting from
    // 0 could drop the NaN and report 0.
    EXPECT_TRUE(std::isnan(kelvani::MajorisationExcess({NAN, 0.5}, {0.5, 0.5})));
}

TEST(ProjectOntoPermutohedronTest, KeepsPointsThatAreMajorised) {
    const std::vector<double> inside = {0.3, 0.45, 0.25};
    const std::vector<double> projected = kelvani::ProjectOntoPermutohedron(inside, {0.2, 0.3, 0.5});
    for (std::size_t i = 0; i < inside.size(); ++i) EXPECT_NEAR(projected[i], inside[i], 1e-15);
}

TEST(ProjectOntoPermutohedronTest, SegmentOfTwoWeights) {
    // The permutohedron of (1, 0) is the segment from (1, 0) to (0, 1).
    const std::vector<double> beyond = kelvani::ProjectOntoPermutohedron({2, 0}, {0, 1});
    // Dropping (2, 0) onto the line x + y = 1 gives (1.5, -0.5), past the segment's end, so the
    // answer is the end (1, 0).
    EXPECT_NEAR(beyond[0], 1, 1e-15);
    EXPECT_NEAR(beyond[1], 0, 1e-15);
    const std::vector<double> off = kelvani::ProjectOntoPermutohedron({0.6, 0.5}, {0, 1});
    // The sum 1.1 is 0.1 too large; taking 0.05 off each entry lands within the segment.
    EXPECT_NEAR(off[0], 0.55, 1e-15);
    EXPECT_NEAR(off[1], 0.45, 1e-15);
}

TEST(ProjectOntoPermutohedronTest, IsTheNearestPointOfTheHullOfAllOrderings) {
    // p is the projection of y onto the hull of the orderings v of w exactly when p lies in it and
    // (y - p) . (v - p) <= 0 for every ordering v.
    std::mt19937 random(17);
    const auto uniform = [&](double low, double high) {
        return low + (high - low) * (static_cast<double>(random()) / 4294967296.0);
    };
    for (int trial = 0; trial < 200; ++trial) {
        // Sizes run from 2 to 5, which keeps the loop over orderings to at most 5! = 120.
        const std::size_t size = 2 + static_cast<std::size_t>(trial % 4);
        std::vector<double> weights(size);
        std::vector<double> y(size);
        // Every third trial rounds the weights to 0, 1, 2 or 3, so that equal and zero weights
        // occur at every size.
        for (double& w : weights) w = trial % 3 == 0 ? std::round(uniform(0, 3)) : uniform(0, 1);
        for (double& v : y) v = uniform(-1, 2);
        const std::vector<double> p = kelvani::ProjectOntoPermutohedron(y, weights);
        ASSERT_LE(kelvani::MajorisationExcess(p, weights), 1e-12);

        std::vector<double> ordering = weights;
        // std::next_permutation stops after the last ordering, so only a sorted start visits them
        // all. Equal weights are not repeated: (0, 0, 1) yields 3 orderings, not 6.
        std::sort(ordering.begin(), ordering.end());
        std::vector<double> away(size);
        for (std::size_t i = 0; i < size; ++i) away[i] = y[i] - p[i];
        do {
            std::vector<double> toward(size);
            for (std::size_t i = 0; i < size; ++i) toward[i] = ordering[i] - p[i];
            ASSERT_LE(Dot(away, toward), 1e-12) << "trial " << trial;
        } while (std::next_permutation(ordering.begin(), ordering.end()));
    }
}
