// Corner enumeration of three-dimensional facets. Data and weights are dyadic, so every corner
// (a weighted mean of the data) is exact and is written out by hand below.

#include <list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/legacy/facet.h"
#include "kelvani/legacy/process_ag.h"

namespace {

using Coordinates = std::vector<float>;

struct Block {
    int start;
    int size;
};

Point PointAt(Coordinates coordinates) {
    Point p(static_cast<int>(coordinates.size()));
    p.coordinates = std::move(coordinates);
    return p;
}

// An engine of dimension d over the given points (kept in the given order) and weights.
ProcessAg EngineOver(int d, const std::vector<Coordinates>& points, std::vector<float> weights) {
    std::vector<Point> data;
    for (const Coordinates& c : points) data.push_back(PointAt(c));
    const int n = static_cast<int>(data.size());
    ProcessAg engine("zonoid", 0.5f, d, n, data, {});
    engine.data = std::move(data);
    engine.weights = std::move(weights);
    return engine;
}

Facet FacetWith(std::vector<int> permutation, const std::vector<Block>& blocks) {
    Facet facet;
    facet.dimension = 3;
    facet.k = 2;
    facet.permutation = std::move(permutation);
    for (const Block& b : blocks) {
        facet.block_starts.push_back(b.start);
        facet.block_sizes.push_back(b.size);
    }
    return facet;
}

std::vector<Coordinates> CornersOf(const Facet& facet) {
    std::vector<Coordinates> corners;
    for (const ExtremePoint& v : facet.vertices) {
        EXPECT_EQ(v.dimension, 3);
        corners.push_back(v.coordinates);
    }
    return corners;
}

// Points on the axes, eight units out, and one far point that only ever gets weight 0 or 1/2.
const std::vector<Coordinates> kAxisPoints = {{8, 0, 0}, {0, 8, 0}, {0, 0, 8}, {8, 8, 8}};

struct ShapeCase {
    const char* name;
    std::vector<float> weights;
    std::vector<int> permutation;
    std::vector<Block> blocks;
    bool non_triangular;
    std::vector<Coordinates> corners;
};

class FacetShapes : public ::testing::TestWithParam<ShapeCase> {};

}  // namespace

TEST_P(FacetShapes, GivesTheCornersInBoundaryOrder) {
    const ShapeCase& c = GetParam();
    ProcessAg engine = EngineOver(3, kAxisPoints, c.weights);
    Facet facet = FacetWith(c.permutation, c.blocks);
    facet.non_triangular = !c.non_triangular;  // the enumeration must set the flag either way
    engine.facets.push_back(facet);

    engine.CalculateAllVertices3d();

    const Facet& result = engine.facets.front();
    EXPECT_EQ(CornersOf(result), c.corners);
    EXPECT_EQ(result.non_triangular, c.non_triangular);
    EXPECT_EQ(result.permutation, c.permutation) << "only a working copy of the ordering may change";
}

INSTANTIATE_TEST_SUITE_P(
    ThreeDimensions, FacetShapes,
    ::testing::Values(
        // Orderings 0123, 1023, 1032, 0132.
        ShapeCase{"parallelogram",
                  {1.0f / 16, 3.0f / 16, 4.0f / 16, 8.0f / 16},
                  {0, 1, 2, 3},
                  {{0, 2}, {2, 2}},
                  true,
                  {{4.5f, 5.5f, 6}, {5.5f, 4.5f, 6}, {3.5f, 2.5f, 6}, {2.5f, 3.5f, 6}}},
        // Blocks listed with the later one first: the first listed block is exchanged first.
        // Orderings 0123, 0132, 1032, 1023.
        ShapeCase{"parallelogram_blocks_listed_backwards",
                  {1.0f / 16, 3.0f / 16, 4.0f / 16, 8.0f / 16},
                  {0, 1, 2, 3},
                  {{2, 2}, {0, 2}},
                  true,
                  {{4.5f, 5.5f, 6}, {2.5f, 3.5f, 6}, {3.5f, 2.5f, 6}, {5.5f, 4.5f, 6}}},
        // The block sits at positions 1..3 of the ordering 3 0 1 2; the far point has weight 0.
        // Block orderings pqr, qpr, qrp, rqp, rpq, prq with p, q, r the points 0, 1, 2.
        ShapeCase{"hexagon",
                  {0, 1.0f / 8, 2.0f / 8, 5.0f / 8},
                  {3, 0, 1, 2},
                  {{1, 3}},
                  true,
                  {{1, 2, 5}, {2, 1, 5}, {5, 1, 2}, {5, 2, 1}, {2, 5, 1}, {1, 5, 2}}},
        // Equal first two weights: each point once at the last position (point 2, then 0, then 1).
        ShapeCase{"triangle_equal_low_weights",
                  {2.0f / 8, 2.0f / 8, 4.0f / 8, 0},
                  {0, 1, 2, 3},
                  {{0, 3}},
                  false,
                  {{2, 2, 4}, {4, 2, 2}, {2, 4, 2}}},
        // Equal last two weights: each point once at the first position (point 0, then 2, then 1).
        ShapeCase{"triangle_equal_high_weights",
                  {2.0f / 8, 3.0f / 8, 3.0f / 8, 0},
                  {0, 1, 2, 3},
                  {{0, 3}},
                  false,
                  {{2, 3, 3}, {3, 3, 2}, {3, 2, 3}}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

TEST(VertexEnumeration, WalksEveryFacetInListOrder) {
    ProcessAg engine = EngineOver(3, kAxisPoints, {1.0f / 16, 3.0f / 16, 4.0f / 16, 8.0f / 16});
    engine.facets.push_back(FacetWith({0, 1, 2, 3}, {{0, 2}, {2, 2}}));
    engine.facets.push_back(FacetWith({3, 2, 1, 0}, {{1, 3}}));

    engine.CalculateAllVertices3d();

    ASSERT_EQ(engine.facets.size(), 2u);
    const Facet& parallelogram = engine.facets.front();
    const Facet& hexagon = engine.facets.back();
    EXPECT_EQ(CornersOf(parallelogram),
              (std::vector<Coordinates>{{4.5f, 5.5f, 6}, {5.5f, 4.5f, 6}, {3.5f, 2.5f, 6}, {2.5f, 3.5f, 6}}));
    // Ordering 3 2 1 0: position 0 holds the far point with weight 1/16, (0.5, 0.5, 0.5); the block
    // holds points 2, 1, 0 with weights 3/16, 4/16, 8/16, and ends with points 2, 0, 1.
    ASSERT_EQ(hexagon.vertices.size(), 6u);
    EXPECT_EQ(hexagon.vertices.front().coordinates, (Coordinates{4.5f, 2.5f, 2}));
    EXPECT_EQ(hexagon.vertices.back().coordinates, (Coordinates{2.5f, 4.5f, 2}));
    EXPECT_TRUE(hexagon.non_triangular);
}

TEST(VertexEnumeration, AppendsToTheCornersAFacetAlreadyHas) {
    ProcessAg engine = EngineOver(3, kAxisPoints, {1.0f / 16, 3.0f / 16, 4.0f / 16, 8.0f / 16});
    Facet facet = FacetWith({0, 1, 2, 3}, {{0, 2}, {2, 2}});
    facet.vertices.push_back(ExtremePoint{3, {9, 9, 9}});
    engine.facets.push_back(facet);

    engine.CalculateAllVertices3d();

    ASSERT_EQ(engine.facets.front().vertices.size(), 5u);
    EXPECT_EQ(engine.facets.front().vertices.front().coordinates, (Coordinates{9, 9, 9}));
}

TEST(VertexEnumeration, LeavesOtherDimensionsAlone) {
    for (const int d : {2, 4}) {
        SCOPED_TRACE("d = " + std::to_string(d));
        const std::vector<Coordinates> points(4, Coordinates(static_cast<std::size_t>(d), 1.0f));
        ProcessAg engine = EngineOver(d, points, {1.0f / 16, 3.0f / 16, 4.0f / 16, 8.0f / 16});
        Facet facet = FacetWith({0, 1, 2, 3}, {{0, 2}, {2, 2}});
        facet.non_triangular = false;
        engine.facets.push_back(facet);

        engine.CalculateAllVertices3d();

        EXPECT_TRUE(engine.facets.front().vertices.empty());
        EXPECT_FALSE(engine.facets.front().non_triangular);
    }
}

namespace {

struct MalformedCase {
    const char* name;
    std::vector<int> permutation;
    std::list<int> block_starts;
    std::list<int> block_sizes;
};

class MalformedFacets : public ::testing::TestWithParam<MalformedCase> {};

}  // namespace

TEST_P(MalformedFacets, AreSkippedAndTheOthersStillWalked) {
    const MalformedCase& c = GetParam();
    ProcessAg engine = EngineOver(3, kAxisPoints, {1.0f / 16, 3.0f / 16, 4.0f / 16, 8.0f / 16});
    Facet malformed = FacetWith(c.permutation, {});
    malformed.block_starts = c.block_starts;
    malformed.block_sizes = c.block_sizes;
    engine.facets.push_back(malformed);
    engine.facets.push_back(FacetWith({0, 1, 2, 3}, {{0, 2}, {2, 2}}));

    engine.CalculateAllVertices3d();

    EXPECT_TRUE(engine.facets.front().vertices.empty());
    EXPECT_FALSE(engine.facets.front().non_triangular);
    EXPECT_EQ(engine.facets.back().vertices.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(
    ThreeDimensions, MalformedFacets,
    ::testing::Values(
        MalformedCase{"no_blocks", {0, 1, 2, 3}, {}, {}},
        MalformedCase{"one_block_of_two", {0, 1, 2, 3}, {0}, {2}},
        MalformedCase{"one_block_of_four", {0, 1, 2, 3}, {0}, {4}},
        MalformedCase{"blocks_of_two_and_three", {0, 1, 2, 3}, {0, 2}, {2, 3}},
        MalformedCase{"three_blocks", {0, 1, 2, 3}, {0, 2, 3}, {2, 2, 2}},
        MalformedCase{"overlapping_blocks", {0, 1, 2, 3}, {0, 1}, {2, 2}},
        MalformedCase{"block_of_two_past_the_end", {0, 1, 2, 3}, {0, 3}, {2, 2}},
        MalformedCase{"block_of_three_past_the_end", {0, 1, 2, 3}, {2}, {3}},
        MalformedCase{"negative_start", {0, 1, 2, 3}, {-1}, {3}},
        MalformedCase{"sizes_list_shorter", {0, 1, 2, 3}, {0, 2}, {2}},
        MalformedCase{"short_ordering", {0, 1, 2}, {0}, {3}},
        MalformedCase{"ordering_outside_the_data", {0, 1, 2, 4}, {0}, {3}},
        MalformedCase{"negative_index_in_ordering", {0, -1, 2, 3}, {0}, {3}}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });
