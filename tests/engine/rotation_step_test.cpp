#include <cmath>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "engine/walk/face_operations.h"
#include "engine/walk/rotation_step.h"
#include "engine/walk/walk_cloud.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/process_ag.h"

namespace {

using kelvani::PositionRange;
using kelvani::TryRemoveOneDoF;
using kelvani::testing::Identity;
using kelvani::testing::MakeEngine;
using kelvani::testing::MakeFace;
using kelvani::testing::MakeVector;

// x0 = (0, 0), x1 = (1, 0), x2 = (0, 1) at positions 0, 1, 2 with strictly increasing weights: the
// critical vectors are x1 - x0 and x2 - x1.
class TriangleStep : public ::testing::Test {
protected:
    ProcessAg engine = MakeEngine({{0, 0}, {1, 0}, {0, 1}}, {0.1f, 0.3f, 0.6f});
    kFace vertex = MakeFace(2, 0, {0.6f, 0.8f}, {}, {}, Identity(3));

    kFace Step(std::vector<float> rotation, std::optional<PositionRange> excluded = std::nullopt) const {
        std::optional<kFace> turned = TryRemoveOneDoF(engine, vertex, MakeVector(std::move(rotation)), excluded);
        if (!turned) throw kelvani::Error("no step");
        return *turned;
    }
};

void ExpectBlocks(const kFace& face, std::list<int> starts, std::list<int> sizes) {
    EXPECT_EQ(face.block_starts, starts);
    EXPECT_EQ(face.block_sizes, sizes);
}

// The normal e0 turned towards e1: a critical vector c has the ratio -c0 / c1.
const std::vector<float> kNormal = {1, 0, 0};
const std::vector<float> kRotation = {0, 1, 0};

kFace StepFromAxes(const ProcessAg& engine, const kFace& face) {
    return engine.RemoveOneDoF(face, MakeVector(kRotation));
}

}  // namespace

TEST_F(TriangleStep, FirstPassTakesTheSmallestPositiveRatio) {
    // Ratios 0.75 for x1 - x0 and -1/7 for x2 - x1.
    const kFace turned = Step({-0.8f, 0.6f});
    EXPECT_FLOAT_EQ(turned.normal.coordinates[0], 0.0f);
    EXPECT_FLOAT_EQ(turned.normal.coordinates[1], 1.0f);
    ExpectBlocks(turned, {0}, {2});
    EXPECT_EQ(turned.k, 1);
    EXPECT_EQ(turned.permutation, Identity(3));
}

TEST_F(TriangleStep, OppositeRotationTakesTheOtherVector) {
    // Ratios -0.75 and 1/7.
    const kFace turned = Step({0.8f, -0.6f});
    EXPECT_FLOAT_EQ(turned.normal.coordinates[0], std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(turned.normal.coordinates[1], std::sqrt(0.5f));
    ExpectBlocks(turned, {1}, {2});
}

TEST_F(TriangleStep, ExcludedPairsTakeNoPartInEitherPass) {
    // Without x1 - x0 the first pass finds nothing, and the second takes x2 - x1 = (-1, 1) at -1/7:
    // -(n + t r) / sqrt(1 + t^2) = -(1/2, 1/2) / sqrt(1/2), orthogonal to it.
    const kFace turned = Step({-0.8f, 0.6f}, PositionRange{0, 1});
    EXPECT_FLOAT_EQ(turned.normal.coordinates[0], -std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(turned.normal.coordinates[1], -std::sqrt(0.5f));
    ExpectBlocks(turned, {1}, {2});
    // A pair with only one position in the range still takes part.
    ExpectBlocks(Step({-0.8f, 0.6f}, PositionRange{1, 2}), {0}, {2});
}

TEST(RotationStepTest, SecondPassTurnsBeyondARightAngle) {
    const ProcessAg engine = MakeEngine({{0, 0}, {1, 0}}, {0.25f, 0.75f});
    const kFace vertex = MakeFace(2, 0, {0.6f, 0.8f}, {}, {}, Identity(2));
    const kFace turned = engine.RemoveOneDoF(vertex, MakeVector({0.8f, -0.6f}));  // ratio -0.75
    EXPECT_FLOAT_EQ(turned.normal.coordinates[0], 0.0f);
    EXPECT_FLOAT_EQ(turned.normal.coordinates[1], -1.0f);
    ExpectBlocks(turned, {0}, {2});
    EXPECT_EQ(turned.k, 1);
}

TEST(RotationStepTest, EqualRatiosKeepTheFirstInOrder) {
    const ProcessAg engine = MakeEngine({{0, 0}, {1, 0}, {2, 0}}, {0.1f, 0.3f, 0.6f});
    const kFace vertex = MakeFace(2, 0, {0.6f, 0.8f}, {}, {}, Identity(3));
    const kFace turned = engine.RemoveOneDoF(vertex, MakeVector({-0.8f, 0.6f}));
    ExpectBlocks(turned, {0}, {2});
}

// Long scans run in slices side by side; the choice must still be the first of equal ratios in the
// whole order. Each case's steps x(i+1) - x(i) repeat one step up to position 10000 and then alternate
// two others, one of which gives the choice, tied in every later slice: normal e0 turned towards e1
// gives the step (a, b) the ratio -a / b.
struct LongScanCase {
    const char* name;
    std::vector<float> lead;         // the step before position 10000
    std::vector<float> chosen;       // from position 10000 on, every other step...
    std::vector<float> alternative;  // ... and this one between them
};

void PrintTo(const LongScanCase& c, std::ostream* os) { *os << c.name; }

class LongScan : public ::testing::TestWithParam<LongScanCase> {};

TEST_P(LongScan, TakesTheFirstOfEqualRatiosInTheWholeOrder) {
    const LongScanCase& c = GetParam();
    const int n = 30000;
    const int first_chosen = 10000;
    std::vector<std::vector<float>> points{{0.0f, 0.0f}};
    std::vector<float> weights{1.0f};
    for (int i = 0; i + 1 < n; ++i) {
        const bool chosen = (i - first_chosen) % 2 == 0;
        const std::vector<float>& step = i < first_chosen ? c.lead : chosen ? c.chosen : c.alternative;
        points.push_back({points.back()[0] + step[0], points.back()[1] + step[1]});
        weights.push_back(static_cast<float>(i + 2));
    }
    const ProcessAg engine = MakeEngine(points, weights);
    const kFace turned = engine.RemoveOneDoF(MakeFace(2, 0, {1, 0}, {}, {}, Identity(n)), MakeVector({0, 1}));
    ExpectBlocks(turned, {first_chosen}, {2});
}

INSTANTIATE_TEST_SUITE_P(
    Choices, LongScan,
    ::testing::Values(LongScanCase{"SmallestPositiveRatio", {-2, 1}, {-1, 1}, {1, 1}},
                      LongScanCase{"MostNegativeRatio", {1, 1}, {2, 1}, {1, 1}},
                      LongScanCase{"RightAngle", {1, 1}, {1, 0}, {1, 1}}),
    [](const ::testing::TestParamInfo<LongScanCase>& info) { return std::string(info.param.name); });

TEST(RotationStepTest, MergeJoinsTwoBlocksAndKeepsTheFacetDimension) {
    // Blocks (0, 2) and (2, 2); the one critical vector x2 - x0 = (-1, 1, 0) has ratio 1.
    const ProcessAg engine = MakeEngine({{1, 0, 0}, {1, 0, 1}, {0, 1, 0}, {0, 1, 1}}, {0.1f, 0.2f, 0.3f, 0.4f});
    const kFace turned = StepFromAxes(engine, MakeFace(3, 2, kNormal, {0, 2}, {2, 2}, Identity(4)));
    ExpectBlocks(turned, {0}, {4});
    EXPECT_EQ(turned.permutation, Identity(4));
    EXPECT_EQ(turned.k, 2);
    EXPECT_FLOAT_EQ(turned.normal.coordinates[0], std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(turned.normal.coordinates[1], std::sqrt(0.5f));
}

TEST(RotationStepTest, GrowRightBringsThePointBehindTheBlock) {
    // Block (1, 2), equal weights on positions 3 to 5. Ratios: (0,1) -1, (1,3) 3, (1,4) 1, (1,5) -1.
    const ProcessAg engine = MakeEngine({{1, 1, 0}, {0, 0, 0}, {0, 0, 1}, {-3, 1, 0}, {-1, 1, 0}, {1, 1, 0}},
                                        {0.05f, 0.1f, 0.1f, 0.25f, 0.25f, 0.25f});
    const kFace turned = StepFromAxes(engine, MakeFace(3, 1, kNormal, {1}, {2}, Identity(6)));
    ExpectBlocks(turned, {1}, {3});
    EXPECT_EQ(turned.permutation, (std::vector<int>{0, 1, 2, 4, 3, 5}));
    EXPECT_EQ(turned.k, 2);
}

TEST(RotationStepTest, GrowLeftBringsThePointInFrontOfTheBlock) {
    // Block (3, 2), equal weights on positions 0 to 2. Ratios: (0,3) 1, (1,3) 3, (2,3) -1.
    const ProcessAg engine = MakeEngine({{-1, 1, 0}, {-3, 1, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 1}},
                                        {0.1f, 0.1f, 0.1f, 0.35f, 0.35f});
    const kFace turned = StepFromAxes(engine, MakeFace(3, 1, kNormal, {3}, {2}, Identity(5)));
    ExpectBlocks(turned, {2}, {3});
    EXPECT_EQ(turned.permutation, (std::vector<int>{2, 1, 0, 3, 4}));
}

TEST(RotationStepTest, NewBlockMovesBothPointsToTheBoundaryOfTheirRuns) {
    // Weights (0.1, 0.1, 0.1, 0.2, 0.2), no blocks; the pair (0, 4) has the smallest ratio, 1.
    const ProcessAg engine = MakeEngine({{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {-3, 1, 0}, {-1, 1, 0}},
                                        {0.1f, 0.1f, 0.1f, 0.2f, 0.2f});
    const kFace turned = StepFromAxes(engine, MakeFace(3, 0, kNormal, {}, {}, Identity(5)));
    ExpectBlocks(turned, {2}, {2});
    EXPECT_EQ(turned.permutation, (std::vector<int>{2, 1, 0, 4, 3}));
    EXPECT_EQ(turned.k, 1);
}

TEST(RotationStepTest, NewBlockGoesBetweenTheExistingOnes) {
    // Blocks (0, 2) and (4, 2); the free positions 2 and 3 have different weights. Ratios: (0,2) -1,
    // (2,3) 1, (3,4) -1.
    const ProcessAg engine = MakeEngine({{0, 0, 0}, {0, 0, 1}, {1, 1, 0}, {0, 2, 0}, {1, 3, 0}, {1, 3, 1}},
                                        {0.1f, 0.1f, 0.15f, 0.2f, 0.25f, 0.25f});
    const kFace turned = StepFromAxes(engine, MakeFace(3, 0, kNormal, {0, 4}, {2, 2}, Identity(6)));
    ExpectBlocks(turned, {0, 2, 4}, {2, 2, 2});
}

// The first pass finds no positive ratio below 1000001; one critical vector is orthogonal to the
// rotation direction with a non-zero product with the normal.
struct RightAngleCase {
    const char* name;
    kelvani::testing::Coordinates points;
    std::list<int> block_start;  // the expected block
};

class RightAngleTurn : public ::testing::TestWithParam<RightAngleCase> {};

TEST_P(RightAngleTurn, TakesTheRotationDirectionAsTheNormal) {
    const RightAngleCase& c = GetParam();
    const ProcessAg engine = MakeEngine(c.points, {0.1f, 0.3f, 0.6f});
    const Vector rotation = MakeVector({0, 1});
    const kFace turned = engine.RemoveOneDoF(MakeFace(2, 0, {1, 0}, {}, {}, Identity(3)), rotation);
    EXPECT_EQ(turned.normal.coordinates, rotation.coordinates);
    EXPECT_EQ(turned.normal.dimension, 2);
    ExpectBlocks(turned, c.block_start, {2});
}

INSTANTIATE_TEST_SUITE_P(
    NinetyDegrees, RightAngleTurn,
    ::testing::Values(
        // x1 - x0 = (-1, 0): ratio +infinity; x2 - x1 = (1, 1): ratio -1, which the right angle precedes.
        RightAngleCase{"before_a_negative_ratio", {{1, 0}, {0, 0}, {1, 1}}, {0}},
        // x1 - x0 = (1, 1): ratio -1 comes first in order; x2 - x1 = (1, 0) has a zero denominator and
        // a negative numerator, ratio -infinity, which never reaches the normal formula.
        RightAngleCase{"negative_infinite_ratio", {{0, 0}, {1, 1}, {2, 1}}, {1}},
        // x1 - x0 = (1e30, 1e-20): the ratio -1e50 overflows to -infinity with a non-zero denominator.
        RightAngleCase{"overflowing_ratio", {{0, 0}, {1e30f, 1e-20f}, {1e30f, -1e10f}}, {0}}),
    [](const ::testing::TestParamInfo<RightAngleCase>& info) { return info.param.name; });

TEST(RotationStepTest, FirstPassChoicePrecedesTheRightAngle) {
    // x1 - x0 = (-1, 0) is at 90 degrees, x2 - x1 = (-1, 2) at ratio 0.5.
    const ProcessAg engine = MakeEngine({{1, 0}, {0, 0}, {-1, 2}}, {0.1f, 0.3f, 0.6f});
    const kFace turned = engine.RemoveOneDoF(MakeFace(2, 0, {1, 0}, {}, {}, Identity(3)), MakeVector({0, 1}));
    ExpectBlocks(turned, {1}, {2});
    EXPECT_FLOAT_EQ(turned.normal.coordinates[0], 1.0f / std::sqrt(1.25f));
}

TEST(RotationStepTest, RatioBoundsAreAsWritten) {
    // x1 - x0 = (-1e-7, 1) has ratio 1e-7, which the first pass rejects; x2 - x1 = (1e-7, 1) has
    // ratio -1e-7, which the second pass accepts.
    const ProcessAg engine = MakeEngine({{0, 0}, {-1e-7f, 1}, {0, 2}}, {0.1f, 0.3f, 0.6f});
    const kFace turned = engine.RemoveOneDoF(MakeFace(2, 0, {1, 0}, {}, {}, Identity(3)), MakeVector({0, 1}));
    ExpectBlocks(turned, {1}, {2});
    EXPECT_FLOAT_EQ(turned.normal.coordinates[0], -1.0f);
}

struct NoStopCase {
    const char* name;
    kelvani::testing::Coordinates points;
    std::vector<float> weights;
};

class NoCriticalVector : public ::testing::TestWithParam<NoStopCase> {};

TEST_P(NoCriticalVector, IsReportedInsteadOfAGarbageFace) {
    const NoStopCase& c = GetParam();
    const ProcessAg engine = MakeEngine(c.points, c.weights);
    const kFace vertex = MakeFace(2, 0, {1, 0}, {}, {}, Identity(static_cast<int>(c.points.size())));
    const Vector rotation = MakeVector({0, 1});
    EXPECT_FALSE(TryRemoveOneDoF(engine, vertex, rotation).has_value());
    try {
        engine.RemoveOneDoF(vertex, rotation);
        ADD_FAILURE() << "no error";
    } catch (const kelvani::Error& e) {
        EXPECT_NE(std::string(e.what()).find("no critical vector"), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, NoCriticalVector,
    ::testing::Values(
        // All weights equal: one group, no critical vectors at all.
        NoStopCase{"one_group", {{0, 0}, {1, 0}, {0, 1}}, {0.25f, 0.25f, 0.25f}},
        // Every difference is orthogonal to the normal: ratio 0, inside (-1e-7, 1e-7].
        NoStopCase{"orthogonal_to_the_normal", {{0, 0}, {0, 1}, {0, 3}}, {0.1f, 0.3f, 0.6f}},
        // Ratios 5e-8 and -5e-8: inside the bounds that neither pass accepts.
        NoStopCase{"tiny_ratios", {{0, 0}, {-5e-8f, 1}, {0, 2}}, {0.1f, 0.3f, 0.6f}},
        // Equal points: 0/0 is NaN and never qualifies.
        NoStopCase{"equal_points", {{2, 2}, {2, 2}}, {0.25f, 0.75f}}),
    [](const ::testing::TestParamInfo<NoStopCase>& info) { return info.param.name; });

TEST(RotationStepTest, RejectsDirectionsOfTheWrongDimension) {
    const ProcessAg engine = MakeEngine({{0, 0}, {1, 0}}, {0.25f, 0.75f});
    const kFace vertex = MakeFace(2, 0, {0.6f, 0.8f}, {}, {}, Identity(2));
    EXPECT_THROW(engine.RemoveOneDoF(vertex, MakeVector({0.8f, -0.6f, 0})), kelvani::Error);
    const kFace short_normal = MakeFace(2, 0, {1}, {}, {}, Identity(2));
    EXPECT_THROW(engine.RemoveOneDoF(short_normal, MakeVector({0.8f, -0.6f})), kelvani::Error);
}

// The walk's operations on a cloud of the engine's points are the exported operations: seven points in
// general position in three dimensions with strictly increasing weights, the vertex of their order
// along (-1, -1, -1) raised to a facet step by step.
TEST(WalkCloudOperations, AreTheExportedOperations) {
    const ProcessAg engine = MakeEngine({{0.1f, 0.3f, 0.2f},
                                         {1.2f, 0.2f, 0.5f},
                                         {0.4f, 1.5f, 0.3f},
                                         {0.3f, 0.6f, 1.7f},
                                         {1.6f, 1.1f, 0.4f},
                                         {0.9f, 1.8f, 1.3f},
                                         {1.7f, 0.8f, 1.9f}},
                                        {0.02f, 0.05f, 0.09f, 0.14f, 0.19f, 0.23f, 0.28f});
    const kelvani::WalkCloud<float> cloud(engine);
    const float s = -1.0f / std::sqrt(3.0f);
    kFace face = MakeFace(3, 0, {s, s, s}, {}, {}, Identity(7));
    for (int step = 1; step < 3; ++step) {
        const Vector rotation = engine.FindRotDirection(face);
        EXPECT_EQ(kelvani::RotationDirection(cloud, face).coordinates, rotation.coordinates);
        EXPECT_EQ(kelvani::DefiningVectors(cloud, face), engine.GetDefVectors_kFace(face));
        const kFace turned = engine.RemoveOneDoF(face, rotation);
        const kFace generic = kelvani::RemoveOneDoF(cloud, face, rotation);
        EXPECT_EQ(generic.normal.coordinates, turned.normal.coordinates);
        EXPECT_EQ(generic.permutation, turned.permutation);
        face = turned;
    }
    EXPECT_EQ(kelvani::ExtremePoint(cloud, face.permutation), engine.CurrentExtremePoint(face.permutation));
}
