// Geometrical weights formed from the top only as far as the clean-up keeps them: once cleaned, the
// same bits as every weight formed, in single precision (the region check's) and double (the exact
// solve's), for alphas from 0 to just below 1 and clouds from one point to past the side-by-side size.
#include "engine/region/kind_weights.h"
#include "engine/region/falling_weights.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr float kAlphas[] = {0.0f, 0.3f, 0.9f, 0.999f, 0.99999f};
constexpr int kSizes[] = {1, 2, 300, 70000};

std::vector<std::uint32_t> Bits(const std::vector<float>& w) {
    std::vector<std::uint32_t> bits(w.size());
    std::memcpy(bits.data(), w.data(), w.size() * sizeof(float));
    return bits;
}

TEST(FallingWeights, CleanToTheBitsOfEveryWeightFormedInSinglePrecision) {
    for (const float alpha : kAlphas) {
        for (const int n : kSizes) {
            std::vector<float> every = kelvani::FormulaWeights(kelvani::WeightFormula::kGeometrical, alpha, n);
            std::vector<float> kept = kelvani::FormulaWeights(kelvani::WeightFormula::kGeometrical, alpha, n, false);
            kelvani::CleanWeights(every);
            kelvani::CleanWeights(kept);
            EXPECT_EQ(Bits(kept), Bits(every)) << "alpha " << alpha << ", n " << n;
        }
    }
}

TEST(FallingWeights, LeaveUnformedOnlyDoublesBelowTheThreshold) {
    for (const float alpha : kAlphas) {
        for (const int n : kSizes) {
            const double a = alpha;
            const double threshold = 1.0 / (100.0 * n);
            const auto weight = [&](std::size_t i) { return std::pow(a, static_cast<double>(n - 1 - static_cast<int>(i))) * (1.0 - a); };
            std::vector<double> every(static_cast<std::size_t>(n));
            for (std::size_t i = 0; i < every.size(); ++i) every[i] = weight(i);
            std::vector<double> kept(static_cast<std::size_t>(n), 0.0);
            kelvani::FormFallingWeights(kept, threshold / 2.0, true, weight);
            for (std::size_t i = 0; i < every.size(); ++i) {
                if (kept[i] == every[i]) continue;
                ASSERT_EQ(kept[i], 0.0) << "alpha " << alpha << ", n " << n << ", position " << i;
                ASSERT_LT(every[i], threshold) << "alpha " << alpha << ", n " << n << ", position " << i;
            }
            // Where the weights fall fast, almost all of a large cloud's are left 0.
            if (alpha <= 0.9f && n == 70000) {
                EXPECT_GT(std::count(kept.begin(), kept.end(), 0.0), 69000) << "alpha " << alpha;
            }
        }
    }
}

}  // namespace
