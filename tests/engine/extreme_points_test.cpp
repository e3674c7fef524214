/*
 * Checks two things an engine computes from an ordering of its data: the weighted sum of the
 * points, and the difference vectors of a face's blocks. Each fixture builds a small engine whose
 * results are exact in single precision, so values are compared with plain equality. Tests that
 * need other points build their own engine, and malformed orderings or blocks must throw
 * kelvani::Error.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/process_ag.h"

namespace {

using kelvani::testing::Identity;
using kelvani::testing::MakeEngine;
using kelvani::testing::MakeFace;
using Rows = std::vector<std::vector<float>>;

// Four points in sorted order under the weights (0, 0, 0.5, 0.5).
class ExtremePoints : public ::testing::Test {
protected:
    ProcessAg engine = MakeEngine({{0, 0}, {1, 0}, {0, 2}, {4, 4}}, {0, 0, 0.5f, 0.5f});
};

// Eight points of dimension 3, point i = (i, i*i, 1 - i).
class DefiningVectors : public ::testing::Test {
protected:
    static kelvani::testing::Coordinates Cloud() {
        kelvani::testing::Coordinates c;
        // The square makes each consecutive difference distinct: point i minus point i + 1 is (-1,
        // -(2i + 1), 1), so a row taken from the wrong pair shows up.
        for (int i = 0; i < 8; ++i) c.push_back({float(i), float(i * i), float(1 - i)});
        return c;
    }
    ProcessAg engine = MakeEngine(Cloud(), std::vector<float>(8, 0.125f));
    // A permutation that is not the identity, so that rows must go through it.
    std::vector<int> perm = {7, 6, 5, 4, 3, 2, 1, 0};

    // Takes positions, not point indices. Under the reversed perm, Difference(3, 2) is point 4
    // minus point 5, (-1, -9, 1).
    std::vector<float> Difference(int later_position, int earlier_position) const {
        const std::vector<float>& later = engine.data[perm[later_position]].coordinates;
        const std::vector<float>& earlier = engine.data[perm[earlier_position]].coordinates;
        return {later[0] - earlier[0], later[1] - earlier[1], later[2] - earlier[2]};
    }
};

}  // namespace

TEST_F(ExtremePoints, WeightGoesToThePointAtEachPosition) {
    // Positions 2 and 3 carry the weight: 0.5 * (0, 2) + 0.5 * (4, 4) = (2, 3). Reversed, they
    // hold points 1 and 0, giving (0.5, 0).
    EXPECT_EQ(engine.CurrentExtremePoint(Identity(4)), (std::vector<float>{2, 3}));
    EXPECT_EQ(engine.CurrentExtremePoint({3, 2, 1, 0}), (std::vector<float>{0.5f, 0}));
}

TEST_F(ExtremePoints, ZeroWeightPointsWithNonFiniteCoordinatesStillCount) {
    // inf * 0 and NaN * 0 are NaN: a point without weight poisons exactly the coordinates it carries
    // an infinity or a NaN in, while its finite coordinates add nothing.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float poison : {inf, -inf, nan}) {
        const ProcessAg cloud = MakeEngine({{poison, 1}, {2, 4}, {4, 2}}, {0, 0.5f, 0.5f});
        const std::vector<float> extreme = cloud.CurrentExtremePoint(Identity(3));
        // NaN compares unequal even to itself, so the check has to be isnan.
        EXPECT_TRUE(std::isnan(extreme[0])) << poison;
        EXPECT_EQ(extreme[1], 3.0f) << poison;
    }
}

TEST_F(ExtremePoints, RepeatedIndicesAreUsedAsGiven) {
    const ProcessAg pair = MakeEngine({{1, 2}, {3, 5}}, {0.25f, 0.75f});
    // Point 1 takes both weights, 0.25 + 0.75, and comes back unchanged; the ordering is not
    // required to be a true permutation.
    EXPECT_EQ(pair.CurrentExtremePoint({1, 1}), (std::vector<float>{3, 5}));
}

TEST_F(ExtremePoints, RejectsPermutationsThatDoNotIndexTheData) {
    // One entry too few, then an index one past the last point, then a negative index.
    EXPECT_THROW(engine.CurrentExtremePoint({0, 1, 2}), kelvani::Error);
    EXPECT_THROW(engine.CurrentExtremePoint({0, 1, 2, 4}), kelvani::Error);
    EXPECT_THROW(engine.CurrentExtremePoint({0, -1, 2, 3}), kelvani::Error);
}

TEST_F(DefiningVectors, ConsecutiveDifferencesBlockAfterBlock) {
    // A block of s positions gives s - 1 rows: positions 2 to 4 give two and positions 6 to 7 give
    // one, filling the three dimensions.
    const Rows rows = engine.GetDefVectors_kFace(MakeFace(3, 3, {0, 0, 1}, {2, 6}, {3, 2}, perm));
    EXPECT_EQ(rows, (Rows{Difference(3, 2), Difference(4, 3), Difference(7, 6)}));
}

TEST_F(DefiningVectors, RowsBeyondTheBlocksStayEmpty) {
    const ProcessAg engine4 = MakeEngine({{0, 0, 0, 0}, {1, 2, 3, 4}, {5, 5, 5, 5}}, {0.2f, 0.3f, 0.5f});
    // The result has one row per dimension whatever the blocks supply, so a caller must expect
    // empty rows.
    EXPECT_EQ(engine4.GetDefVectors_kFace(MakeFace(4, 1, {1, 0, 0, 0}, {0}, {2}, Identity(3))),
              (Rows{{1, 2, 3, 4}, {}, {}, {}}));
    EXPECT_EQ(engine4.GetDefVectors_kFace(MakeFace(4, 0, {1, 0, 0, 0}, {}, {}, Identity(3))), (Rows{{}, {}, {}, {}}));
}

TEST_F(DefiningVectors, MoreDefiningVectorsThanDimensionsAreAnError) {
    // Both layouts fit the eight positions; it is the count that fails, 4 rows from one block of
    // five or 2 + 2 from two blocks of three, against dimension 3.
    EXPECT_THROW(engine.GetDefVectors_kFace(MakeFace(3, 2, {0, 0, 1}, {0}, {5}, perm)), kelvani::Error);
    EXPECT_THROW(engine.GetDefVectors_kFace(MakeFace(3, 2, {0, 0, 1}, {0, 3}, {3, 3}, perm)), kelvani::Error);
}

TEST_F(DefiningVectors, RejectsBlocksOutsideThePositions) {
    // Past the last position, overlapping, and with unmatched lists.
    EXPECT_THROW(engine.GetDefVectors_kFace(MakeFace(3, 1, {0, 0, 1}, {7}, {2}, perm)), kelvani::Error);
    // Positions 1 to 2 and 2 to 3 share position 2.
    EXPECT_THROW(engine.GetDefVectors_kFace(MakeFace(3, 2, {0, 0, 1}, {1, 2}, {2, 2}, perm)), kelvani::Error);
    EXPECT_THROW(engine.GetDefVectors_kFace(MakeFace(3, 1, {0, 0, 1}, {1}, {}, perm)), kelvani::Error);
}
