// The exact solve's weights against the kinds' formulas worked out on their own (binomials from the
// log-gamma function, powers in extended precision): the same zeros, and the same values to within
// double rounding, summing to 1.
#include "engine/region/exact_weights.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/reference_weights.h"

TEST(ExactWeights, MatchTheFormulasWorkedOutOnTheirOwn) {
    struct Kind {
        const char* name;
        std::vector<float> alphas;
    };
    const Kind kinds[] = {{"zonoid", {0.05f, 0.3f, 0.5f, 0.97f}},
                          {"ECH", {0.1f, 0.26f, 0.5f}},
                          {"ECH*", {0.2f, 0.5f, 0.72f, 0.99f}},
                          {"geometrical", {0.3f, 0.9f, 0.999f}},
                          {"manual", {0.5f}}};
    for (const Kind& kind : kinds) {
        for (const float alpha : kind.alphas) {
            // 70001 points: every pass in chunks side by side, the ECH recurrence restarted chunk by
            // chunk from the products of the chunks above.
            for (const int n : {1, 7, 100, 5000, 70001}) {
                SCOPED_TRACE(std::string(kind.name) + " alpha " + std::to_string(alpha) + " n " + std::to_string(n));
                const std::vector<double> ours = kelvani::ExactWeights(kind.name, alpha, n, {});
                const std::vector<double> reference = kelvani::testsupport::ReferenceWeights(kind.name, alpha, n);
                ASSERT_EQ(ours.size(), reference.size());
                EXPECT_NEAR(std::accumulate(ours.begin(), ours.end(), 0.0), 1.0, 1e-12);
                // An ECH* weight is a difference of neighbouring powers, which loses about log10(i)
                // digits: the bound grows with n.
                const double relative = 1e-12 * std::max(1.0, n / 5000.0);
                for (std::size_t i = 0; i < ours.size(); ++i) {
                    EXPECT_EQ(ours[i] == 0.0, reference[i] == 0.0) << "position " << i;
                    EXPECT_NEAR(ours[i], reference[i], relative * reference[i] + 1e-300) << "position " << i;
                }
            }
        }
    }
}

TEST(ExactWeights, GeneralWeightsAreTheCallersCleanedAndSorted) {
    const std::vector<double> w = kelvani::ExactWeights("general", 0.5f, 4, {3.0f, 0.001f, 1.0f, 0.0f});
    ASSERT_EQ(w.size(), 4u);
    // 0.001 lies below 1 / (100 n) = 0.0025: it goes to zero, and the rest are scaled to sum 1.
    EXPECT_EQ(w[0], 0.0);
    EXPECT_EQ(w[1], 0.0);
    EXPECT_DOUBLE_EQ(w[2], 0.25);
    EXPECT_DOUBLE_EQ(w[3], 0.75);
}
