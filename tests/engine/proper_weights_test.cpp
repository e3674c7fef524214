// The region check's verdict on a kind's weights found without holding them: wherever it calls the
// weights plainly proper, every weight formed and cleaned passes the check; and it says so for the
// kinds and alphas the solves use, so that the check forms no weight for them.
#include "engine/region/proper_weights.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/region/kind_weights.h"

namespace {

using kelvani::WeightFormula;

float Below(float x) { return std::nextafter(x, -std::numeric_limits<float>::infinity()); }

// The check on every weight formed: raw finite and not negative, cleaned not decreasing and, for two
// points or more, not all equal.
bool FormedWeightsPass(WeightFormula formula, float alpha, int n) {
    std::vector<float> w = kelvani::FormulaWeights(formula, alpha, n, false);
    for (const float x : w) {
        if (!std::isfinite(x) || x < 0.0f) return false;
    }
    kelvani::CleanWeights(w);
    for (std::size_t i = 1; i < w.size(); ++i) {
        if (w[i] < w[i - 1]) return false;
    }
    bool all_equal = true;
    for (const float x : w) all_equal = all_equal && x == w.front();
    return n < 2 || !all_equal;
}

struct WeightCase {
    const char* name;
    WeightFormula formula;
    float alpha;
    int n;
    bool plain;  // whether the weights are called plainly proper
};

class PlainWeights : public ::testing::TestWithParam<WeightCase> {};

TEST_P(PlainWeights, AreCalledProperOnlyWhereEveryWeightPasses) {
    const WeightCase& c = GetParam();
    const bool plain = kelvani::PlainlyProperWeights(c.formula, c.alpha, c.n);
    EXPECT_EQ(plain, c.plain);
    if (plain) {
        EXPECT_TRUE(FormedWeightsPass(c.formula, c.alpha, c.n));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlainWeights,
    ::testing::Values(
        // The kinds as the solves take them, past the side-by-side size too.
        WeightCase{"zonoid_half", WeightFormula::kZonoid, 0.5f, 1000, true},
        WeightCase{"zonoid_large", WeightFormula::kZonoid, 0.5f, 70001, true},
        WeightCase{"zonoid_single_point", WeightFormula::kZonoid, 0.5f, 1, true},
        WeightCase{"ech_tenth", WeightFormula::kEch, 0.1f, 70000, true},
        WeightCase{"ech_order_past_n", WeightFormula::kEch, 0.01f, 4, true},
        WeightCase{"ech_star_half", WeightFormula::kEchStar, 0.5f, 70000, true},
        WeightCase{"ech_star_third", WeightFormula::kEchStar, 0.3f, 5000, true},
        WeightCase{"geometrical_nine_tenths", WeightFormula::kGeometrical, 0.9f, 70000, true},
        WeightCase{"geometrical_zero", WeightFormula::kGeometrical, 0.0f, 5, true},
        // n alpha just below 2: the remainder (1 - 2^-23) / a and the share 1 / a are too close to
        // tell apart without their sum.
        WeightCase{"zonoid_remainder_near_share", WeightFormula::kZonoid, Below(1.0f), 2, false},
        // n^(1/alpha) overflows: weights that are not numbers.
        WeightCase{"ech_star_overflow", WeightFormula::kEchStar, 0.01f, 3000, false},
        // Weights all but equal, whose roundings fall and rise.
        WeightCase{"ech_star_nearly_flat", WeightFormula::kEchStar, Below(1.0f), 1000000, false},
        // Past 2^24 points the ECH recurrence is formed from the top; at order 2 it stays proper.
        WeightCase{"ech_past_exact_counts", WeightFormula::kEch, 0.5f, (1 << 24) + 3000, true},
        WeightCase{"manual", WeightFormula::kManual, 0.5f, 10, false}),
    [](const ::testing::TestParamInfo<WeightCase>& info) { return info.param.name; });

// A sweep over alphas and sizes: never called proper where a formed weight fails the check.
TEST(PlainWeightsSweep, NeverAcceptWhatTheFormedWeightsRefuse) {
    const float alphas[] = {std::numeric_limits<float>::denorm_min(), 1e-6f, 0.01f, 0.1f, 0.3f, 0.5f, 0.9f, 0.999f, Below(1.0f)};
    const int sizes[] = {1, 2, 3, 7, 100, 4097, 60000};
    int plain = 0;
    for (const WeightFormula formula : {WeightFormula::kZonoid, WeightFormula::kEch, WeightFormula::kEchStar, WeightFormula::kGeometrical}) {
        for (const float alpha : alphas) {
            if (formula == WeightFormula::kEch && !(alpha <= 0.5f && 1.0f / alpha < 2147483648.0f)) continue;
            for (const int n : sizes) {
                if (!kelvani::PlainlyProperWeights(formula, alpha, n)) continue;
                ++plain;
                EXPECT_TRUE(FormedWeightsPass(formula, alpha, n))
                    << "formula " << static_cast<int>(formula) << ", alpha " << alpha << ", n " << n;
            }
        }
    }
    // Most of the sweep is decided without forming the weights.
    EXPECT_GT(plain, 150);
}

}  // namespace
