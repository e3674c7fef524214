#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/region/region_check.h"
#include "kelvani/legacy/error.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

float Below(float x) { return std::nextafter(x, -std::numeric_limits<float>::infinity()); }
float Above(float x) { return std::nextafter(x, std::numeric_limits<float>::infinity()); }

struct RegionCase {
    const char* name;
    std::string kind;
    float alpha;
    int n;
    const char* cause;  // a part of the message, or nullptr when the region is accepted
};

class RegionParameters : public ::testing::TestWithParam<RegionCase> {};

// The message of the error CheckRegion throws, or "" when it accepts the region.
std::string Rejection(const std::string& kind, float alpha, int d, int n, std::size_t caller_weights) {
    try {
        kelvani::CheckRegion(kind, alpha, d, n, caller_weights);
    } catch (const kelvani::Error& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST_P(RegionParameters, AreAcceptedExactlyInsideTheUsableRange) {
    const RegionCase& c = GetParam();
    const std::string message = Rejection(c.kind, c.alpha, 2, c.n, 0);
    if (c.cause == nullptr) {
        EXPECT_EQ(message, "");
    } else {
        EXPECT_NE(message.find(c.cause), std::string::npos) << message;
        EXPECT_NE(message.find("region kind '" + c.kind + "'"), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, RegionParameters,
    ::testing::Values(
        // zonoid: alpha = 0 divides by zero; from alpha = 1 on every weight is the same.
        RegionCase{"zonoid_zero", "zonoid", 0.0f, 4, "not a finite number"},
        RegionCase{"zonoid_smallest", "zonoid", std::numeric_limits<float>::denorm_min(), 4, nullptr},
        RegionCase{"zonoid_half", "zonoid", 0.5f, 4, nullptr},
        RegionCase{"zonoid_below_one", "zonoid", Below(1.0f), 4, nullptr},
        RegionCase{"zonoid_one", "zonoid", 1.0f, 4, "is a single point"},
        RegionCase{"zonoid_above_one", "zonoid", 150.0f, 4, "is a single point"},
        RegionCase{"zonoid_nan", "zonoid", kNaN, 4, "not a finite number"},
        // A negative alpha leaves every raw weight 0, which the clean-up turns into (0, ..., 0, 1),
        // as for a tiny positive alpha.
        RegionCase{"zonoid_negative", "zonoid", -0.5f, 4, nullptr},
        RegionCase{"unknown_word_one", "Zonoid", 1.0f, 4, "(weighted like 'zonoid') with alpha = 1 is a single point"},
        RegionCase{"unknown_word_half", "box", 0.5f, 4, nullptr},
        // ECH: m = trunc(1/alpha); m = 1 makes all weights equal, m < 0 negative, m = 0 and m > n
        // give (0, ..., 0, 1).
        RegionCase{"ech_m2", "ECH", 0.5f, 4, nullptr},
        RegionCase{"ech_m1_just_above_half", "ECH", Above(0.5f), 4, "is a single point"},
        RegionCase{"ech_m1", "ECH", 1.0f, 4, "is a single point"},
        RegionCase{"ech_m0", "ECH", Above(1.0f), 4, nullptr},
        RegionCase{"ech_m0_large_alpha", "ECH", 2.0f, 3, nullptr},
        RegionCase{"ech_m_beyond_n", "ECH", 0.01f, 4, nullptr},
        RegionCase{"ech_largest_int_order", "ECH", Above(1.0f / 2147483648.0f), 4, nullptr},
        RegionCase{"ech_order_2_pow_31", "ECH", 1.0f / 2147483648.0f, 4, "does not fit an integer"},
        RegionCase{"ech_zero", "ECH", 0.0f, 4, "does not fit an integer"},
        RegionCase{"ech_nan", "ECH", kNaN, 4, "does not fit an integer"},
        RegionCase{"ech_m_minus_one", "ECH", -1.0f, 4, "negative weight"},
        RegionCase{"ech_m0_negative_alpha", "ECH", Below(-1.0f), 4, nullptr},
        // ECH*: beta = 1/alpha; beta = 1 gives equal weights, beta < 1 decreasing ones, beta < 0 and
        // an overflowing n^beta no finite ones.
        RegionCase{"ech_star_half", "ECH*", 0.5f, 4, nullptr},
        RegionCase{"ech_star_below_one", "ECH*", Below(1.0f), 4, nullptr},
        RegionCase{"ech_star_one", "ECH*", 1.0f, 4, "is a single point"},
        RegionCase{"ech_star_above_one", "ECH*", Above(1.0f), 4, "decrease with the position"},
        RegionCase{"ech_star_zero", "ECH*", 0.0f, 4, "not a finite number"},
        RegionCase{"ech_star_negative", "ECH*", -0.5f, 4, "not a finite number"},
        RegionCase{"ech_star_small_enough", "ECH*", 0.01f, 3, nullptr},
        RegionCase{"ech_star_overflow", "ECH*", 0.001f, 3, "not a finite number"},
        // geometrical: q = (1 - alpha) / (1 - alpha^n) is 0/0 at alpha = 1; alpha = 0 gives (0, ..., 0, 1).
        RegionCase{"geometrical_zero", "geometrical", 0.0f, 4, nullptr},
        RegionCase{"geometrical_half", "geometrical", 0.5f, 4, nullptr},
        RegionCase{"geometrical_below_one", "geometrical", Below(1.0f), 4, nullptr},
        RegionCase{"geometrical_one", "geometrical", 1.0f, 4, "not a finite number"},
        RegionCase{"geometrical_above_one", "geometrical", Above(1.0f), 4, "decrease with the position"},
        RegionCase{"geometrical_negative", "geometrical", -0.5f, 4, "negative weight"},
        // manual weights do not depend on alpha.
        RegionCase{"manual_nan", "manual", kNaN, 4, nullptr},
        RegionCase{"manual_large", "manual", 1e30f, 4, nullptr},
        // One data point is one point whatever the kind: the solve decides it directly.
        RegionCase{"single_point_zonoid", "zonoid", 1.0f, 1, nullptr},
        RegionCase{"single_point_ech", "ECH", 1.0f, 1, nullptr},
        RegionCase{"single_point_ech_star", "ECH*", 1.0f, 1, nullptr},
        RegionCase{"single_point_zonoid_zero", "zonoid", 0.0f, 1, "not a finite number"}),
    [](const ::testing::TestParamInfo<RegionCase>& info) { return info.param.name; });

TEST(RegionCheckTest, MessagesNameTheCauseAndTheRemedy) {
    EXPECT_EQ(Rejection("zonoid", 1.0f, 3, 4, 0),
              "region kind 'zonoid' with alpha = 1 is a single point; choose 0 < alpha < 1");
    EXPECT_EQ(Rejection("ECH", 1.0f / 2147483648.0f, 3, 4, 0),
              "region kind 'ECH' with alpha = 4.656613e-10 has 1/alpha = 2147483648, which does not fit an integer; "
              "choose 0 < alpha <= 0.5");
    EXPECT_EQ(Rejection("geometrical", 1.0f, 3, 4, 0),
              "region kind 'geometrical' with alpha = 1 gives weight 0 = nan, not a finite number; "
              "choose 0 <= alpha < 1");
    // beta = 1/2 and n = 4: weights (1, sqrt 2 - 1, ...) / 2, already summing to 1.
    EXPECT_EQ(Rejection("ECH*", 2.0f, 3, 4, 0),
              "region kind 'ECH*' with alpha = 2 gives weights that decrease with the position (weight 1 = 0.20710678 "
              "after weight 0 = 0.5); choose 0 < alpha < 1, large enough that n^(1/alpha) stays finite");
}

TEST(RegionCheckTest, SizesTheEngineNeeds) {
    EXPECT_EQ(Rejection("zonoid", 0.5f, 0, 4, 0),
              "dimension d = 0 is not positive; a problem needs at least one coordinate");
    EXPECT_EQ(Rejection("zonoid", 0.5f, 2, 0, 0),
              "point count n = 0 is not positive; a problem needs at least one data point");
    EXPECT_EQ(Rejection("general", 0.5f, 2, 3, 0),
              "region kind 'general' needs n = 3 caller weights but was given 0; a problem file cannot give weights");
    EXPECT_NE(Rejection("general", 0.5f, 2, 3, 4), "");
    // The caller's weights are taken as they are, even when all equal (a single point the solve decides).
    EXPECT_EQ(Rejection("general", kNaN, 2, 3, 3), "");
}
