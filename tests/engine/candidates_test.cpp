#include "engine/walk/candidates.h"

#include <cstring>
#include <list>
#include <vector>

#include <gtest/gtest.h>

#include "engine/walk/facet_search.h"
#include "kelvani/legacy/error.h"
#include "support/random_problems.h"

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

namespace {

// The same facet to the bit: normal, term, blocks and ordering.
bool SameFacet(const Facet& a, const Facet& b) {
    const std::size_t normal_bytes = a.normal.coordinates.size() * sizeof(float);
    return a.k == b.k && a.normal.coordinates.size() == b.normal.coordinates.size() &&
           std::memcmp(a.normal.coordinates.data(), b.normal.coordinates.data(), normal_bytes) == 0 &&
           std::memcmp(&a.member_h, &b.member_h, sizeof(float)) == 0 && a.block_starts == b.block_starts &&
           a.block_sizes == b.block_sizes && a.permutation == b.permutation;
}

std::vector<Facet> Candidates(const ProcessAg& engine, const Facet& facet, kelvani::SplitBlockVectors vectors,
                              kelvani::IncludedPassMemo* memo) {
    std::vector<Facet> built;
    kelvani::ForEachCandidate(kelvani::WalkCloud<float>(engine), facet, vectors,
                              [&](const Facet& candidate) { built.push_back(candidate); }, memo);
    return built;
}

}  // namespace

// The pass without the split blocks' vectors, told what the pass with them found, leaves out exactly
// neighbours that the pass with them built already: what it keeps comes in the full pass's order, and
// everything it leaves out is a neighbour of the first pass, bit for bit.
TEST(CandidatesTest, ThePassWithoutBlockVectorsLeavesOutOnlyRepeatsOfThePassWithThem) {
    kelvani::testsupport::GeneratorOptions options;
    options.max_dimension = 5;
    options.max_small_points = 40;
    options.flat_share = 0;
    kelvani::testsupport::ProblemGenerator generator(20261223, options);
    int left_out = 0;
    int rebuilt = 0;
    for (int problem_number = 0; problem_number < 40; ++problem_number) {
        const kelvani::testsupport::RandomProblem problem = generator.Next();
        SCOPED_TRACE(problem.Describe());
        const int d = problem.dimension;
        ProcessAg engine(problem.kind, problem.alpha, d, static_cast<int>(problem.points.size()), problem.points, {});
        Point objective(d);
        objective.coordinates = problem.objective;
        std::list<Facet> stood_on;
        kelvani::WalkSettings settings;
        settings.record = [&stood_on](const Facet& facet) { stood_on.push_back(facet); };
        try {
            kelvani::RunFacetSearch(engine, Point(d), objective, settings, nullptr);
        } catch (const kelvani::Error&) {
        }
        for (const Facet& facet : stood_on) {
            kelvani::IncludedPassMemo memo;
            std::vector<Facet> with_block, without_block, kept;
            try {
                with_block = Candidates(engine, facet, kelvani::SplitBlockVectors::kIncluded, &memo);
                without_block = Candidates(engine, facet, kelvani::SplitBlockVectors::kExcluded, nullptr);
                kept = Candidates(engine, facet, kelvani::SplitBlockVectors::kExcluded, &memo);
            } catch (const kelvani::Error&) {
                continue;
            }
            std::size_t next_kept = 0;
            for (const Facet& full : without_block) {
                if (next_kept < kept.size() && SameFacet(full, kept[next_kept])) {
                    ++next_kept;
                    continue;
                }
                ++left_out;
                bool repeated = false;
                for (const Facet& first : with_block) repeated = repeated || SameFacet(full, first);
                EXPECT_TRUE(repeated) << "a neighbour without the block's vectors was left out but is new";
            }
            EXPECT_EQ(next_kept, kept.size()) << "the kept neighbours are not in the full pass's order";
            rebuilt += static_cast<int>(kept.size());
        }
    }
    // Both happen on these clouds: the memo saves work and still rebuilds where the turn can differ.
    EXPECT_GT(left_out, 0);
    EXPECT_GT(rebuilt, 0);
}
