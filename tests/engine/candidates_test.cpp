#include "engine/candidates.h"

#include <list>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/error.h"

namespace {

Facet FacetWithBlocks(std::vector<int> permutation, std::list<int> starts, std::list<int> sizes, int k) {
    kFace face;
    face.dimension = 3;
    face.k = k;
    face.permutation = std::move(permutation);
    face.block_starts = std::move(starts);
    face.block_sizes = std::move(sizes);
    return Facet(face);
}

boost::dynamic_bitset<> Code(int bits, unsigned long value) {
    return boost::dynamic_bitset<>(static_cast<std::size_t>(bits), value);
}

}  // namespace

TEST(SplitBlockTest, SetMembersGoFirstAndClearMembersFillFromTheEnd) {
    // Block (1, 4) holds the members 1, 2, 3, 4 (bits 0..3). Code 5 sets bits 0 and 2.
    const Facet facet = FacetWithBlocks({0, 1, 2, 3, 4, 5}, {1}, {4}, 2);
    const kFace ridge = kelvani::SplitBlock(facet, 0, 1, 4, Code(4, 5));
    EXPECT_EQ(ridge.permutation, (std::vector<int>{0, 1, 3, 4, 2, 5}));
    EXPECT_EQ(ridge.block_starts, (std::list<int>{1, 3}));
    EXPECT_EQ(ridge.block_sizes, (std::list<int>{2, 2}));
    EXPECT_EQ(ridge.k, 1);
    EXPECT_EQ(facet.permutation, (std::vector<int>{0, 1, 2, 3, 4, 5}));  // the facet is untouched
}

TEST(SplitBlockTest, BlockOfTwoDisappearsAndOnlyItsPlaceChanges) {
    const Facet facet = FacetWithBlocks({4, 3, 2, 1, 0}, {0, 3}, {2, 2}, 2);
    const kFace keep = kelvani::SplitBlock(facet, 1, 3, 2, Code(2, 1));
    EXPECT_EQ(keep.permutation, (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(keep.block_starts, (std::list<int>{0}));
    EXPECT_EQ(keep.block_sizes, (std::list<int>{2}));
    const kFace swap = kelvani::SplitBlock(facet, 1, 3, 2, Code(2, 2));
    EXPECT_EQ(swap.permutation, (std::vector<int>{4, 3, 2, 0, 1}));
    // A split of a single-position part at the block's front keeps the rest as a block.
    const Facet three = FacetWithBlocks({0, 1, 2}, {0}, {3}, 0);
    const kFace ridge = kelvani::SplitBlock(three, 0, 0, 3, Code(3, 2));
    EXPECT_EQ(ridge.permutation, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(ridge.block_starts, (std::list<int>{1}));
    EXPECT_EQ(ridge.block_sizes, (std::list<int>{2}));
    EXPECT_EQ(ridge.k, 0);  // a ridge of a k = 0 face stays at 0
}

TEST(SplitAdmissibilityTest, PartsNeedOnePositionOrARisingWeight) {
    struct Case {
        std::vector<float> weights;
        int m;
        bool admissible;
    };
    const Case cases[] = {
        {{0.2f, 0.2f}, 1, true},               // a block of two splits either way
        {{0.3f, 0.3f, 0.3f}, 1, false},        // right part of two equal weights
        {{0.3f, 0.3f, 0.3f}, 2, false},        // left part of two equal weights
        {{0.1f, 0.3f, 0.6f}, 1, true},
        {{0.1f, 0.3f, 0.6f}, 2, true},
        {{0.1f, 0.1f, 0.2f, 0.5f}, 3, true},   // the left positions (weights 0.1, 0.1, 0.2) rise although two are equal
        {{0.1f, 0.2f, 0.2f, 0.5f}, 1, true},   // the right positions (weights 0.2, 0.2, 0.5) rise
        {{0.1f, 0.2f, 0.2f, 0.2f}, 1, false},  // right part flat
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kelvani::SplitIsAdmissible(c.weights, 0, static_cast<int>(c.weights.size()), c.m), c.admissible)
            << "m = " << c.m << ", first weight " << c.weights.front();
    }
}

TEST(CandidatesTest, RejectsBlocksLongerThanTheEnumerationBound) {
    const int b = kelvani::kMaxBlockSize + 1;
    std::vector<int> permutation(static_cast<std::size_t>(b));
    for (int i = 0; i < b; ++i) permutation[static_cast<std::size_t>(i)] = i;
    std::vector<Point> data(static_cast<std::size_t>(b), Point(3));
    ProcessAg engine("zonoid", 0.5f, 3, b, data, {});
    const Facet facet = FacetWithBlocks(permutation, {0}, {b}, 2);
    int visited = 0;
    EXPECT_THROW(kelvani::ForEachCandidate(engine, facet, kelvani::SplitBlockVectors::kIncluded,
                                           [&](const Facet&) { ++visited; }),
                 kelvani::Error);
    EXPECT_EQ(visited, 0);
}
