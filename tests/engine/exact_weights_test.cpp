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

// The solve's weights are held from the first position that may carry weight: the zonoid's weighted
// positions and its remainder, the ECH weights down to the chunk where they fall below the clean-up's
// threshold, the geometrical ones down to where they become negligible; the positions not held are
// those whose weight is 0.
TEST(ExactWeights, HeldFromTheFirstPositionThatMayCarryWeight) {
    struct HeldCase {
        const char* kind;
        float alpha;
        int n;
        std::size_t most_held;
    };
    const HeldCase cases[] = {{"zonoid", 0.5f, 70001, 35002},
                              {"zonoid", 0.05f, 100, 6},
                              {"ECH", 0.1f, 70001, 42000},
                              {"ECH", 0.5f, 70001, 70000},
                              {"ECH*", 0.5f, 70001, 70001},
                              {"geometrical", 0.9f, 70001, 512},
                              {"manual", 0.5f, 100, 1}};
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " alpha " + std::to_string(c.alpha) + " n " + std::to_string(c.n));
        const kelvani::RisingWeights held = kelvani::ExactRisingWeights(c.kind, c.alpha, c.n, {});
        const std::vector<double> reference = kelvani::testsupport::ReferenceWeights(c.kind, c.alpha, c.n);
        ASSERT_EQ(held.size(), static_cast<std::size_t>(c.n));
        EXPECT_LE(held.held.size(), c.most_held);
        for (std::size_t i = 0; i < held.zeros; ++i) ASSERT_EQ(reference[i], 0.0) << "position " << i;
    }
}
