#include <limits>
#include <list>
#include <vector>

#include <gtest/gtest.h>

#include "engine/walk/critical_vectors.h"
#include "engine/engine_fixture.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/facet.h"
#include "kelvani/legacy/process_ag.h"

namespace {

using kelvani::testing::Identity;
using kelvani::testing::MakeEngine;
using kelvani::testing::MakeFace;

struct Pair {
    int a;
    int b;
    bool a_in_block;
    bool b_in_block;
    bool operator==(const Pair& o) const {
        return a == o.a && b == o.b && a_in_block == o.a_in_block && b_in_block == o.b_in_block;
    }
};

void PrintTo(const Pair& p, std::ostream* os) {
    *os << "(" << p.a << ", " << p.b << ", " << p.a_in_block << ", " << p.b_in_block << ")";
}

struct GroupCase {
    const char* name;
    std::vector<float> weights;
    std::list<int> starts;
    std::list<int> sizes;
    std::vector<Pair> expected;
};

class CriticalPairs : public ::testing::TestWithParam<GroupCase> {};

// Point i of an n-point cloud in the plane: distinct, so that every difference is non-zero.
ProcessAg EngineWith(const std::vector<float>& weights) {
    kelvani::testing::Coordinates c;
    for (std::size_t i = 0; i < weights.size(); ++i) c.push_back({float(i), float(i * i)});
    return MakeEngine(c, weights);
}

std::vector<Pair> PairsOf(const std::vector<DataVector>& vectors) {
    std::vector<Pair> pairs;
    for (const DataVector& v : vectors) {
        pairs.push_back({v.first_position, v.second_position, v.first_in_block, v.second_in_block});
    }
    return pairs;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST_P(CriticalPairs, FollowTheGroupsInOrder) {
    const GroupCase& c = GetParam();
    const ProcessAg engine = EngineWith(c.weights);
    const int n = static_cast<int>(c.weights.size());
    const Facet facet(MakeFace(2, 1, {1, 0}, c.starts, c.sizes, Identity(n)));
    EXPECT_EQ(PairsOf(engine.GetCriticalVectors(facet)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, CriticalPairs,
    ::testing::Values(
        GroupCase{"two_tie_groups", {0, 0, 0.5f, 0.5f}, {}, {},
                  {{0, 2, false, false}, {0, 3, false, false}, {1, 2, false, false}, {1, 3, false, false}}},
        GroupCase{"all_weights_differ", {0.1f, 0.2f, 0.3f, 0.4f}, {}, {},
                  {{0, 1, false, false}, {1, 2, false, false}, {2, 3, false, false}}},
        GroupCase{"all_weights_equal", {0.25f, 0.25f, 0.25f, 0.25f}, {}, {}, {}},
        // Position 1 lies inside the block and belongs to no group.
        GroupCase{"block_then_ties", {0.1f, 0.2f, 0.3f, 0.3f}, {0}, {2}, {{0, 2, true, false}, {0, 3, true, false}}},
        GroupCase{"adjacent_blocks", {0.1f, 0.15f, 0.2f, 0.25f, 0.3f}, {1, 3}, {2, 2},
                  {{0, 1, false, true}, {1, 3, true, true}}},
        // The group after a block starts at the block's end although its weight equals the block's last.
        GroupCase{"group_after_block", {0.2f, 0.3f, 0.3f, 0.4f}, {0}, {2}, {{0, 2, true, false}, {2, 3, false, false}}},
        GroupCase{"ties_before_block", {0.1f, 0.1f, 0.4f, 0.4f}, {2}, {2}, {{0, 2, false, true}, {1, 2, false, true}}},
        // A NaN weight compares unordered, so it starts no group.
        GroupCase{"nan_weight", {0.1f, kNaN, 0.3f}, {}, {}, {}}),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return info.param.name; });

TEST(CriticalVectorsTest, CoordinatesAreDifferencesThroughThePermutation) {
    const ProcessAg engine = MakeEngine({{0, 0, 1}, {2, 1, 0}, {5, 3, 3}}, {0.1f, 0.3f, 0.6f});
    const Facet facet(MakeFace(3, 0, {1, 0, 0}, {}, {}, {2, 0, 1}));
    const std::vector<DataVector> vectors = engine.GetCriticalVectors(facet);
    ASSERT_EQ(vectors.size(), 2u);
    EXPECT_EQ(vectors[0].dimension, 3);
    EXPECT_EQ(vectors[0].coordinates, (std::vector<float>{-5, -3, -2}));  // x[0] - x[2]
    EXPECT_EQ(vectors[1].coordinates, (std::vector<float>{2, 1, -1}));    // x[1] - x[0]
}

TEST(CriticalVectorsTest, RejectsFacesWhosePositionsDoNotFit) {
    const ProcessAg engine = EngineWith({0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_THROW(engine.GetCriticalVectors(Facet(MakeFace(2, 1, {1, 0}, {3}, {2}, Identity(4)))), kelvani::Error);
    EXPECT_THROW(engine.GetCriticalVectors(Facet(MakeFace(2, 1, {1, 0}, {2, 0}, {2, 2}, Identity(4)))), kelvani::Error);
    EXPECT_THROW(engine.GetCriticalVectors(Facet(MakeFace(2, 0, {1, 0}, {}, {}, Identity(3)))), kelvani::Error);
}

// Slices of the order, walked one after the other, give every pair once and in order; each but the
// last holds exactly the slice's count, and the count of the order is that of its pairs. The group
// lists mix single positions with groups whose pairs run across several slices, so that slices begin
// inside group pairs and on their edges.
TEST(CriticalPairSlicesTest, CoverTheOrderOnceInOrder) {
    using kelvani::PositionGroup;
    const std::vector<std::vector<PositionGroup>> lists = {
        {},
        {{0, 0, false}},
        {{0, 0, false}, {1, 1, false}, {2, 2, true}, {3, 3, false}, {4, 4, false}},
        {{0, 2, true}, {3, 40, false}, {41, 41, true}, {42, 42, false}, {43, 90, false}},
        {{0, 9, false}, {10, 19, false}, {20, 20, true}, {21, 30, false}},
    };
    const auto as_pair = [](const kelvani::CriticalPair& p) {
        return Pair{p.first_position, p.second_position, p.first_in_block, p.second_in_block};
    };
    for (const std::vector<PositionGroup>& groups : lists) {
        std::vector<Pair> whole;
        kelvani::ForEachCriticalPair(groups, [&](const kelvani::CriticalPair& p) { whole.push_back(as_pair(p)); });
        EXPECT_EQ(kelvani::CriticalPairCount(groups), static_cast<long long>(whole.size()));
        for (long long slice : {1LL, 3LL, 10LL, 37LL, 100000LL}) {
            const std::vector<kelvani::CriticalPairPlace> places = kelvani::CriticalPairSlices(groups, slice);
            ASSERT_GE(places.size(), 2u);
            std::vector<Pair> sliced;
            for (std::size_t k = 0; k + 1 < places.size(); ++k) {
                const std::size_t before = sliced.size();
                kelvani::ForEachCriticalPairBetween(
                    groups, places[k], places[k + 1],
                    [&](const kelvani::CriticalPair& p) { sliced.push_back(as_pair(p)); });
                if (k + 2 < places.size()) {
                    EXPECT_EQ(sliced.size() - before, static_cast<std::size_t>(slice));
                }
            }
            EXPECT_EQ(sliced, whole) << groups.size() << " groups, slices of " << slice;
        }
    }
}
