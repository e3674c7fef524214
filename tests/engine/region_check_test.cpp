#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/region/kind_weights.h"
#include "engine/region/region_check.h"
#include "engine/common/solve_error.h"

namespace {

using kelvani::KindWords;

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
std::string Rejection(const std::string& kind, float alpha, int d, int n, std::size_t caller_weights,
                      KindWords words = KindWords::kLenient) {
    try {
        kelvani::CheckRegion(kind, alpha, d, n, caller_weights, words);
    } catch (const kelvani::SolveError& e) {
        return e.what();
    }
    return "";
}

std::string NormalisingRejection(const std::vector<float>& weights) {
    try {
        kelvani::NormalisedCallerWeights(weights);
    } catch (const kelvani::SolveError& e) {
        return e.what();
    }
    return "";
}

constexpr const char* kOutside = "lies outside the kind's range";

}  // namespace

// Known kinds are judged alike whether unknown words are refused or weighted like "zonoid".
TEST_P(RegionParameters, AreAcceptedExactlyInsideTheKindsRange) {
    const RegionCase& c = GetParam();
    for (const KindWords words : {KindWords::kLenient, KindWords::kStrict}) {
        if (words == KindWords::kStrict && !kelvani::IsRegionKind(c.kind)) continue;
        const std::string message = Rejection(c.kind, c.alpha, 2, c.n, 0, words);
        if (c.cause == nullptr) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find(c.cause), std::string::npos) << message;
            EXPECT_NE(message.find("region kind '" + c.kind + "'"), std::string::npos) << message;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, RegionParameters,
    ::testing::Values(
        // zonoid: 0 < alpha < 1. Outside it the formula divides by zero (alpha = 0), gives every
        // position the same weight (alpha >= 1) or no weight at all (alpha < 0: the hull).
        RegionCase{"zonoid_zero", "zonoid", 0.0f, 4, "alpha = 0 lies outside the kind's range 0 < alpha < 1"},
        RegionCase{"zonoid_smallest", "zonoid", std::numeric_limits<float>::denorm_min(), 4, nullptr},
        RegionCase{"zonoid_half", "zonoid", 0.5f, 4, nullptr},
        RegionCase{"zonoid_below_one", "zonoid", Below(1.0f), 4, nullptr},
        RegionCase{"zonoid_one", "zonoid", 1.0f, 4, kOutside},
        RegionCase{"zonoid_above_one", "zonoid", 150.0f, 4, kOutside},
        RegionCase{"zonoid_nan", "zonoid", kNaN, 4, "alpha = nan lies outside"},
        RegionCase{"zonoid_negative", "zonoid", -0.5f, 4, kOutside},
        RegionCase{"zonoid_infinite", "zonoid", std::numeric_limits<float>::infinity(), 4, kOutside},
        // Unknown words (where they are not refused) take the zonoid's formula and range.
        RegionCase{"unknown_word_one", "Zonoid", 1.0f, 4,
                   "(weighted like 'zonoid') with alpha = 1 lies outside the kind's range 0 < alpha < 1"},
        RegionCase{"unknown_word_negative", "box", -0.5f, 4, kOutside},
        RegionCase{"unknown_word_half", "box", 0.5f, 4, nullptr},
        // ECH: 0 < alpha <= 0.5, the order m = trunc(1/alpha) from 2 up; m > n gives (0, ..., 0, 1).
        RegionCase{"ech_m2", "ECH", 0.5f, 4, nullptr},
        RegionCase{"ech_m1_just_above_half", "ECH", Above(0.5f), 4, "range 0 < alpha <= 0.5"},
        RegionCase{"ech_m1", "ECH", 1.0f, 4, kOutside},
        RegionCase{"ech_m0", "ECH", Above(1.0f), 4, kOutside},
        RegionCase{"ech_m0_large_alpha", "ECH", 2.0f, 3, kOutside},
        RegionCase{"ech_hundred", "ECH", 100.0f, 3, kOutside},
        RegionCase{"ech_m_beyond_n", "ECH", 0.01f, 4, nullptr},
        RegionCase{"ech_largest_int_order", "ECH", Above(1.0f / 2147483648.0f), 4, nullptr},
        RegionCase{"ech_order_2_pow_31", "ECH", 1.0f / 2147483648.0f, 4, "does not fit an integer"},
        RegionCase{"ech_zero", "ECH", 0.0f, 4, kOutside},
        RegionCase{"ech_nan", "ECH", kNaN, 4, kOutside},
        RegionCase{"ech_negative", "ECH", -1.0f, 4, kOutside},
        // ECH*: 0 < alpha < 1; inside it an overflowing n^(1/alpha) gives no finite weights.
        RegionCase{"ech_star_half", "ECH*", 0.5f, 4, nullptr},
        RegionCase{"ech_star_below_one", "ECH*", Below(1.0f), 4, nullptr},
        RegionCase{"ech_star_one", "ECH*", 1.0f, 4, "range 0 < alpha < 1"},
        RegionCase{"ech_star_above_one", "ECH*", Above(1.0f), 4, kOutside},
        RegionCase{"ech_star_zero", "ECH*", 0.0f, 4, kOutside},
        RegionCase{"ech_star_negative", "ECH*", -0.5f, 4, kOutside},
        RegionCase{"ech_star_small_enough", "ECH*", 0.01f, 3, nullptr},
        RegionCase{"ech_star_overflow", "ECH*", 0.001f, 3, "lies beyond the largest double"},
        RegionCase{"ech_star_overflow_3000", "ECH*", 0.01f, 3000, "ranks 0 to 1208 get 0 and ranks 1209 to 2999 are not numbers"},
        RegionCase{"ech_star_smallest_alpha_for_3000", "ECH*", 0.0113f, 3000, nullptr},
        // geometrical: 0 <= alpha < 1; alpha = 0 gives (0, ..., 0, 1).
        RegionCase{"geometrical_zero", "geometrical", 0.0f, 4, nullptr},
        RegionCase{"geometrical_half", "geometrical", 0.5f, 4, nullptr},
        RegionCase{"geometrical_below_one", "geometrical", Below(1.0f), 4, nullptr},
        RegionCase{"geometrical_one", "geometrical", 1.0f, 4, "range 0 <= alpha < 1"},
        RegionCase{"geometrical_above_one", "geometrical", Above(1.0f), 4, kOutside},
        RegionCase{"geometrical_negative", "geometrical", Below(0.0f), 4, kOutside},
        // manual weights do not depend on alpha.
        RegionCase{"manual_nan", "manual", kNaN, 4, nullptr},
        RegionCase{"manual_large", "manual", 1e30f, 4, nullptr},
        // One data point is one point whatever the kind: the solve decides it directly, but alpha
        // must still lie in the kind's range.
        RegionCase{"single_point_zonoid", "zonoid", 0.5f, 1, nullptr},
        RegionCase{"single_point_ech", "ECH", 0.5f, 1, nullptr},
        RegionCase{"single_point_ech_star", "ECH*", 0.5f, 1, nullptr},
        RegionCase{"single_point_zonoid_one", "zonoid", 1.0f, 1, kOutside}),
    [](const ::testing::TestParamInfo<RegionCase>& info) { return info.param.name; });

TEST(RegionCheckTest, MessagesNameTheKindAlphaAndTheRange) {
    EXPECT_EQ(Rejection("zonoid", 1.5f, 3, 4, 0), "region kind 'zonoid' with alpha = 1.5 lies outside the kind's range 0 < alpha < 1");
    EXPECT_EQ(Rejection("ECH", 1.5f, 3, 4, 0), "region kind 'ECH' with alpha = 1.5 lies outside the kind's range 0 < alpha <= 0.5");
    EXPECT_EQ(Rejection("ECH*", 2.0f, 3, 4, 0), "region kind 'ECH*' with alpha = 2 lies outside the kind's range 0 < alpha < 1");
    EXPECT_EQ(Rejection("geometrical", 1.0f, 3, 4, 0),
              "region kind 'geometrical' with alpha = 1 lies outside the kind's range 0 <= alpha < 1");
    // Inside the range, where the formula still fails for these many points, the message says why.
    EXPECT_EQ(Rejection("ECH", 1.0f / 2147483648.0f, 3, 4, 0),
              "region kind 'ECH' with alpha = 4.656613e-10 has 1/alpha = 2147483648, which does not fit an integer; "
              "choose a larger alpha, so that 1/alpha fits an integer");
    // ECH* divides by n^(1/alpha): past the largest double the message names the ranks it leaves without a
    // weight and the smallest alpha that gives this many points their weights (the case above solves).
    EXPECT_EQ(Rejection("ECH*", 0.01f, 2, 3000, 0),
              "region kind 'ECH*' with alpha = 0.01 gives no weights for n = 3000: the weight of rank i is "
              "((i+1)^100 - i^100) / 3000^100, and 3000^100 (about 5.2e347) lies beyond the largest double (about "
              "1.8e308), so ranks 0 to 1208 get 0 and ranks 1209 to 2999 are not numbers; for n = 3000 choose "
              "alpha >= 0.0113");
    EXPECT_EQ(Rejection("ECH*", 0.001f, 3, 3, 0),
              "region kind 'ECH*' with alpha = 0.001 gives no weights for n = 3: the weight of rank i is "
              "((i+1)^999.99994 - i^999.99994) / 3^999.99994, and 3^999.99994 (about 1.3e477) lies beyond the largest "
              "double (about 1.8e308), so ranks 0 to 1 get 0 and rank 2 is not a number; for n = 3 choose alpha >= "
              "0.00155");
}

TEST(RegionCheckTest, StrictEntriesRefuseUnknownWordsNamingTheKinds) {
    for (const std::string word : {"Zonoid", "ech", "zonoide", "box", ""}) {
        EXPECT_EQ(Rejection(word, 0.5f, 2, 4, 0, KindWords::kStrict),
                  "region kind '" + word +
                      "' is not a kind; the kinds are zonoid, ECH, ECH*, geometrical, manual, general (matched exactly, "
                      "case counts)");
        EXPECT_EQ(Rejection(word, 0.5f, 2, 4, 0, KindWords::kLenient), "") << word;
    }
    for (const std::string kind : {"zonoid", "ECH", "ECH*", "geometrical", "manual"}) {
        EXPECT_EQ(Rejection(kind, 0.5f, 2, 4, 0, KindWords::kStrict), "") << kind;
    }
    EXPECT_EQ(Rejection("general", 0.5f, 2, 4, 4, KindWords::kStrict), "");
}

TEST(RegionCheckTest, SizesTheEngineNeeds) {
    EXPECT_EQ(Rejection("zonoid", 0.5f, 0, 4, 0),
              "dimension d = 0 is not positive; a problem needs at least one coordinate");
    EXPECT_EQ(Rejection("zonoid", 0.5f, 2, 0, 0),
              "point count n = 0 is not positive; a problem needs at least one data point");
    EXPECT_EQ(Rejection("general", 0.5f, 2, 3, 0),
              "region kind 'general' needs n = 3 caller weights but was given 0; a problem file cannot give weights");
    EXPECT_NE(Rejection("general", 0.5f, 2, 3, 4), "");
    // "general" does not use alpha; its weights are checked by NormalisedCallerWeights.
    EXPECT_EQ(Rejection("general", kNaN, 2, 3, 3), "");
}

TEST(CallerWeightsTest, BadWeightsAreRefusedNamingTheEntry) {
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(NormalisingRejection({0.5f, kNaN, 0.5f}), "weights[1] = nan is not a finite number");
    EXPECT_EQ(NormalisingRejection({0.5f, 0.5f, infinity}), "weights[2] = inf is not a finite number");
    EXPECT_EQ(NormalisingRejection({0.5f, -0.25f, 0.5f}), "weights[1] = -0.25 is negative; weights must be 0 or more");
    EXPECT_EQ(NormalisingRejection({0.0f, 0.0f, -0.0f}),
              "the 3 weights of region kind 'general' are all zero; at least one must be positive");
    EXPECT_EQ(NormalisingRejection({std::numeric_limits<float>::max(), std::numeric_limits<float>::max()}), "");
    EXPECT_EQ(NormalisingRejection({std::numeric_limits<float>::denorm_min(), 0.0f}), "");
}

TEST(CallerWeightsTest, AreRisingAndSumToOneWhateverTheirScaleAndOrder) {
    const std::vector<float> weights = {0.3f, 0.0001f, 0.1f, 0.6f};
    const std::vector<float> normalised = kelvani::NormalisedCallerWeights(weights);
    ASSERT_EQ(normalised.size(), weights.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < normalised.size(); ++i) {
        if (i > 0) {
            EXPECT_LE(normalised[i - 1], normalised[i]);
        }
        sum += normalised[i];
    }
    EXPECT_NEAR(sum, 1.0, 1e-7);
    EXPECT_NEAR(normalised[0], 0.0001 / 1.0001, 1e-9);

    // A factor that is a power of two, and any order, give the same bits; so does a factor whose
    // product rounds, up to that rounding.
    for (const float factor : {0x1p-100f, 0x1p20f, 0x1p100f}) {
        std::vector<float> scaled = {weights[3], weights[0], weights[2], weights[1]};
        for (float& w : scaled) w *= factor;
        const std::vector<float> again = kelvani::NormalisedCallerWeights(scaled);
        EXPECT_EQ(std::memcmp(again.data(), normalised.data(), normalised.size() * sizeof(float)), 0) << factor;
    }
    for (const float factor : {1e-6f, 1e6f, std::numeric_limits<float>::max()}) {
        std::vector<float> scaled = weights;
        for (float& w : scaled) w *= factor;
        const std::vector<float> again = kelvani::NormalisedCallerWeights(scaled);
        for (std::size_t i = 0; i < again.size(); ++i) EXPECT_NEAR(again[i], normalised[i], 3e-7f * normalised[i]) << factor;
    }
}

// The in-memory entry's doubles: the same checks, and weights whose sum overflows double precision
// still normalised.
TEST(CallerWeightsTest, DoublesNearTheLargestAreNormalisedToo) {
    const double largest = std::numeric_limits<double>::max();
    EXPECT_EQ(kelvani::NormalisedCallerWeights(std::vector<double>{largest, largest}), (std::vector<double>{0.5, 0.5}));
    const std::vector<double> mixed = kelvani::NormalisedCallerWeights(std::vector<double>{largest / 2, largest, 0.0});
    EXPECT_EQ(mixed[0], 0.0);
    EXPECT_NEAR(mixed[1], 1.0 / 3, 1e-15);
    EXPECT_NEAR(mixed[2], 2.0 / 3, 1e-15);
    EXPECT_THROW(kelvani::NormalisedCallerWeights(std::vector<double>{0.5, -1e-300}), kelvani::SolveError);
    EXPECT_THROW(kelvani::NormalisedCallerWeights(std::vector<double>{0.0, 0.0}), kelvani::SolveError);
}

TEST(CallerWeightsTest, TheCleanUpThenSeesWeightsOfSumOne) {
    // Normalised first, no weight is cut for being small in absolute terms: 1/1000, 2/1000 and 3/1000
    // are 1/6, 1/3 and 1/2 of the region; the clean-up then drops only what is small relative to 1.
    std::vector<float> cleaned = kelvani::NormalisedCallerWeights(std::vector<float>{0.001f, 0.002f, 0.003f});
    kelvani::CleanWeights(cleaned);
    EXPECT_NEAR(cleaned[0], 1.0f / 6, 1e-7f);
    EXPECT_NEAR(cleaned[1], 1.0f / 3, 1e-7f);
    EXPECT_NEAR(cleaned[2], 1.0f / 2, 1e-7f);
    cleaned = kelvani::NormalisedCallerWeights(std::vector<float>{0.2f, 0.0001f, 0.5f});
    kelvani::CleanWeights(cleaned);
    EXPECT_EQ(cleaned[0], 0.0f);
    EXPECT_NEAR(cleaned[1], 2.0f / 7, 1e-7f);
    EXPECT_NEAR(cleaned[2], 5.0f / 7, 1e-7f);
}
