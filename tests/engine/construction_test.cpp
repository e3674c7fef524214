/*
 * Constructs engines from small hand-made inputs and checks the state the constructor leaves
 * behind: the cleaned weights, the mean, the sorted data and the untouched shared direction. The
 * weight tests go through one helper, which builds an engine on collinear points and hands back
 * its weights. A table compares them exactly, and separate tests cover the rounding, threshold and
 * not-a-number cases. The last test checks which inputs make construction throw.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/permutation.h"
#include "kelvani/legacy/process_ag.h"

namespace {

using kelvani::testing::Coordinates;
using kelvani::testing::MakePoints;

// n points on a line; their values do not enter the weights.
std::vector<Point> LinePoints(int n) {
    Coordinates c;
    for (int i = 0; i < n; ++i) c.push_back({static_cast<float>(i), 0.0f});
    return MakePoints(c);
}

// The dimension is fixed at 2 to agree with LinePoints. Caller weights matter for the kind
// "general"; the other cases leave them empty.
std::vector<float> WeightsOf(const std::string& kind, float alpha, int n, std::vector<float> caller = {}) {
    return ProcessAg(kind, alpha, 2, n, LinePoints(n), caller).weights;
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct WeightCase {
    const char* name;
    std::string kind;
    float alpha;
    int n;
    std::vector<float> caller_weights;
    std::vector<float> expected;  // the floats nearest the exact values, unless a comment says otherwise
};

class CleanedWeights : public ::testing::TestWithParam<WeightCase> {};

}  // namespace

TEST_P(CleanedWeights, MatchTheFormulaOfTheKind) {
    const WeightCase& c = GetParam();
    // Vector equality compares sizes and then floats with ==, without tolerance, so a change in
    // rounding by one ulp fails here.
    EXPECT_EQ(WeightsOf(c.kind, c.alpha, c.n, c.caller_weights), c.expected);
}

// Worked rows with n = 4 and alpha = 0.5: "zonoid" spreads 4 * 0.5 = 2 positions at 1/2 each;
// "ECH" gives 0, 1, 2, 3 over 6; "ECH*" gives the differences of squares 1, 3, 5, 7 over 16. In
// "general_small_weight_dropped" 0.0001 is below 1/300, and the rest is divided by 0.7.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, CleanedWeights,
    ::testing::Values(
        WeightCase{"zonoid_half", "zonoid", 0.5f, 4, {}, {0, 0, 0.5f, 0.5f}},
        // 4 * 0.6f is 2.4000001, not 2.4: the remainder weight comes out 2 ulps above the float
        // nearest 1/6.
        WeightCase{"zonoid_remainder", "zonoid", 0.6f, 4, {}, {0, 0.1666667f, 5.0f / 12, 5.0f / 12}},
        // 10 * 0.3f rounds to exactly 3, so the position before the three gets nothing.
        WeightCase{"zonoid_exact_product", "zonoid", 0.3f, 10, {}, {0, 0, 0, 0, 0, 0, 0, 1.0f / 3, 1.0f / 3, 1.0f / 3}},
        WeightCase{"zonoid_tiny_alpha", "zonoid", 0.001f, 10, {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        WeightCase{"zonoid_alpha_one", "zonoid", 1.0f, 3, {}, {1.0f / 3, 1.0f / 3, 1.0f / 3}},
        WeightCase{"zonoid_alpha_two", "zonoid", 2.0f, 3, {}, {1.0f / 3, 1.0f / 3, 1.0f / 3}},
        WeightCase{"ech_m2", "ECH", 0.5f, 4, {}, {0, 1.0f / 6, 1.0f / 3, 0.5f}},
        WeightCase{"ech_m2_of_five", "ECH", 0.34f, 5, {}, {0, 0.1f, 0.2f, 0.3f, 0.4f}},
        WeightCase{"ech_m0", "ECH", 2.0f, 3, {}, {0, 0, 1}},
        // 1/alpha far beyond an int: m exceeds n, so every raw weight is 0, as for any m > n.
        WeightCase{"ech_order_beyond_int", "ECH", 1e-12f, 3, {}, {0, 0, 1}},
        WeightCase{"ech_star_beta2", "ECH*", 0.5f, 4, {}, {1.0f / 16, 3.0f / 16, 5.0f / 16, 7.0f / 16}},
        WeightCase{"geometrical_half", "geometrical", 0.5f, 3, {}, {1.0f / 7, 2.0f / 7, 4.0f / 7}},
        WeightCase{"manual", "manual", 0.7f, 3, {}, {0, 0, 1}},
        WeightCase{"unknown_word_is_zonoid", "Zonoid", 0.5f, 4, {}, {0, 0, 0.5f, 0.5f}},
        WeightCase{"general_small_weight_dropped", "general", 0.0f, 3, {0.2f, 0.0001f, 0.5f}, {2.0f / 7, 0, 5.0f / 7}},
        WeightCase{"general_all_dropped", "general", 0.0f, 3, {0.001f, 0.002f, 0.003f}, {0, 0, 1}},
        // Both survive the 1/300 threshold but sum to less than 0.01: only the last weight is replaced.
        WeightCase{"general_small_sum", "general", 0.0f, 3, {0.004f, 0.0f, 0.0035f}, {0.004f, 0, 1}}),
    [](const ::testing::TestParamInfo<WeightCase>& info) { return info.param.name; });

TEST(ConstructionTest, RemainderWeightIsTwoUlpsAboveOneSixth) {
    const float w1 = WeightsOf("zonoid", 0.6f, 4)[1];
    // Two steps of nextafter towards 1 state the distance from 1/6 exactly, which the decimal
    // literal in the table does not show.
    EXPECT_EQ(w1, std::nextafter(std::nextafter(1.0f / 6, 1.0f), 1.0f));
}

TEST(ConstructionTest, WeightAtTheThresholdSurvivesTheCleanUp) {
    // With n = 4 the threshold is 1.0f / 400, which is the float 0.0025f; only smaller weights go.
    const std::vector<float> w = WeightsOf("general", 0.0f, 4, {0.0025f, 0.2475f, 0.25f, 0.5f});
    // The four weights add up to about 1, so rescaling by their sum may shift the last bits; hence
    // a tolerance.
    EXPECT_NEAR(w[0], 0.0025f, 1e-9f);
    // One float below the threshold must give exactly 0, which pins the boundary from the other
    // side.
    EXPECT_EQ(WeightsOf("general", 0.0f, 4, {std::nextafter(0.0025f, 0.0f), 0.2475f, 0.25f, 0.5f})[0], 0.0f);
}

TEST(ConstructionTest, ZeroZonoidParameterGivesNotANumberThatTheCleanUpKeeps) {
    // NaN is unequal even to itself, so this case cannot be a row of the table above.
    for (const float w : WeightsOf("zonoid", 0.0f, 3)) EXPECT_TRUE(std::isnan(w));
}

TEST(ConstructionTest, CentreIsTheMeanAndDataAreSortedByCoordinateSumLeavingTheSharedDirectionAlone) {
    Vector shared(4);
    // Four coordinates, unlike the engine's two, so that a write by the constructor would show.
    shared.coordinates = {7, 7, 7, 7};
    stat_direction = shared;
    const ProcessAg engine("zonoid", 0.5f, 2, 3, MakePoints({{3, 0}, {0, 0}, {1, 1}}), {});
    const Vector shared_after = stat_direction;
    // Reset before the assertions, because a failing ASSERT_EQ leaves the test at once and later
    // tests share this global.
    stat_direction = Vector(3);
    EXPECT_EQ(engine.centre.dimension, 2);
    // The mean of (3, 0), (0, 0) and (1, 1) is (4/3, 1/3).
    EXPECT_EQ(engine.centre.coordinates, (std::vector<float>{4.0f / 3, 1.0f / 3}));
    ASSERT_EQ(engine.data.size(), 3u);
    // The coordinate sums 3, 0, 2 of the input put the points in the order (0, 0), (1, 1), (3, 0).
    EXPECT_EQ(engine.data[0].coordinates, (std::vector<float>{0, 0}));
    EXPECT_EQ(engine.data[1].coordinates, (std::vector<float>{1, 1}));
    EXPECT_EQ(engine.data[2].coordinates, (std::vector<float>{3, 0}));
    EXPECT_EQ(shared_after.coordinates, shared.coordinates);
    EXPECT_TRUE(engine.facets.empty());
    EXPECT_EQ(engine.region_kind, "zonoid");
    EXPECT_EQ(engine.point_count, 3);
}

TEST(ConstructionTest, RejectsInputItCannotHold) {
    const std::vector<Point> two_points = MakePoints({{0, 0}, {1, 1}});
    // The third and fourth arguments are the dimension and the point count; here the count exceeds
    // the two points given.
    EXPECT_THROW(ProcessAg("zonoid", 0.5f, 2, 3, two_points, {}), kelvani::Error);
    EXPECT_THROW(ProcessAg("zonoid", 0.5f, 3, 2, two_points, {}), kelvani::Error);
    EXPECT_THROW(ProcessAg("zonoid", 0.5f, 0, 2, two_points, {}), kelvani::Error);
    EXPECT_THROW(ProcessAg("zonoid", 0.5f, 2, 0, {}, {}), kelvani::Error);
    // One weight for two points is refused; the next line, with one per point, shows that the
    // count was the reason.
    EXPECT_THROW(ProcessAg("general", 0.5f, 2, 2, two_points, {0.5f}), kelvani::Error);
    EXPECT_NO_THROW(ProcessAg("general", 0.5f, 2, 2, two_points, {0.5f, 0.5f}));
}
