/*
 * Tests the problem generator by the spread of its draws and the structure of its clouds, and the
 * writer against literal text and by reading its output back. Seeds are fixed, so the minimum
 * counts are checked against the same sequence on each run and do not fail by chance. Setting a
 * share to 1 in the options forces one branch of the generator, which lets a test look at that
 * shape or placement alone.
 */
#include "support/random_problems.h"

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using kelvani::testsupport::CloudShape;
using kelvani::testsupport::GeneratorOptions;
using kelvani::testsupport::Placement;
using kelvani::testsupport::ProblemGenerator;
using kelvani::testsupport::RandomProblem;

// Uses the stream overload, so no file is touched. Numbers are written in a form that reads back
// exactly, so equal texts mean equal floats; placement, shape and index are not part of the text.
std::string Text(const RandomProblem& problem) {
    std::ostringstream out;
    kelvani::testsupport::WriteProblemFile(problem, out);
    return out.str();
}

}  // namespace

TEST(ProblemGeneratorTest, TheSameSeedGivesTheSameProblems) {
    ProblemGenerator first(7);
    ProblemGenerator second(7);
    ProblemGenerator other(8);
    bool differs = false;
    for (int i = 0; i < 20; ++i) {
        const RandomProblem a = first.Next();
        EXPECT_EQ(Text(a), Text(second.Next()));
        // One differing problem among the twenty is enough. Once it is found, the short circuit
        // stops drawing from the third generator.
        differs = differs || Text(a) != Text(other.Next());
    }
    EXPECT_TRUE(differs);
}

TEST(ProblemGeneratorTest, CoversEveryKindPlacementShapeAndSignOfB) {
    ProblemGenerator generator(1);
    std::map<std::string, int> kinds;
    std::map<Placement, int> placements;
    std::map<CloudShape, int> shapes;
    int positive = 0, zero = 0, negative = 0, large = 0, zero_objective_coordinate = 0;
    for (int i = 0; i < 300; ++i) {
        const RandomProblem p = generator.Next();
        ++kinds[p.kind];
        ++placements[p.placement];
        ++shapes[p.shape];
        (p.rhs > 0 ? positive : p.rhs < 0 ? negative : zero)++;
        // Small clouds end at 60 points and large ones start at 100 by default, so this limit
        // tells them apart. The comparison adds 0 or 1.
        large += p.points.size() >= 100;
        for (float c : p.objective) zero_objective_coordinate += c == 0.0f;

        ASSERT_GE(p.dimension, 2);
        ASSERT_LE(p.dimension, 6);
        // At least d + 1 points, the fewest that can span the space.
        ASSERT_GT(p.points.size(), static_cast<std::size_t>(p.dimension));
        ASSERT_LE(p.points.size(), 300u);
        ASSERT_EQ(p.objective.size(), static_cast<std::size_t>(p.dimension));
        double norm = 0;
        for (float c : p.objective) norm += static_cast<double>(c) * c;
        EXPECT_GT(norm, 0) << p.Describe();
        for (const Point& point : p.points) ASSERT_EQ(point.coordinates.size(), static_cast<std::size_t>(p.dimension));
    }
    // Five equally likely kinds give about 60 each in 300 problems; the floor of 30 leaves room
    // for the luck of the seed.
    for (const char* kind : {"zonoid", "ECH", "ECH*", "geometrical", "manual"}) EXPECT_GE(kinds[kind], 30) << kind;
    // About 75 are expected for each placement.
    for (Placement placement : {Placement::kHit, Placement::kMiss, Placement::kBehind, Placement::kAround}) {
        EXPECT_GE(placements[placement], 40);
    }
    // The default shares of 0.15 and 0.03 lead to about 45 grids and 9 flat clouds.
    EXPECT_GE(shapes[CloudShape::kIntegerGrid], 20);
    EXPECT_GE(shapes[CloudShape::kFlat], 3);
    // The expected counts are about 210 positive, 30 zero and 60 negative right-hand sides, and 30
    // large clouds.
    EXPECT_GE(positive, 150);
    EXPECT_GE(zero, 10);
    EXPECT_GE(negative, 30);
    EXPECT_GE(large, 10);
    EXPECT_GE(zero_objective_coordinate, 10);
}

TEST(ProblemGeneratorTest, PlacementSharesChooseWhereCloudsLie) {
    struct Case {
        double hit, miss, behind;
        Placement only;
    };
    // A share of 1 takes every draw, since draws stay below 1. With all three at 0 no limit is met
    // and each draw falls through to kAround.
    for (const Case& c : {Case{1, 0, 0, Placement::kHit}, Case{0, 1, 0, Placement::kMiss},
                          Case{0, 0, 1, Placement::kBehind}, Case{0, 0, 0, Placement::kAround}}) {
        GeneratorOptions options;
        options.hit_share = c.hit;
        options.miss_share = c.miss;
        options.behind_share = c.behind;
        ProblemGenerator generator(9, options);
        for (int i = 0; i < 20; ++i) ASSERT_EQ(generator.Next().placement, c.only);
    }
}

TEST(ProblemGeneratorTest, GridCloudsHaveIntegerCoordinatesAndTies) {
    GeneratorOptions options;
    options.grid_share = 1.0;
    // The flat share is compared first, so its default would still take 3% of the clouds away from
    // the grid.
    options.flat_share = 0.0;
    ProblemGenerator generator(3, options);
    int with_duplicates = 0;
    for (int i = 0; i < 40; ++i) {
        const RandomProblem p = generator.Next();
        ASSERT_EQ(p.shape, CloudShape::kIntegerGrid);
        // The set collapses points with equal coordinates, so a smaller size than the cloud's
        // reveals duplicates.
        std::set<std::vector<float>> distinct;
        for (const Point& point : p.points) {
            for (float x : point.coordinates) ASSERT_EQ(x, std::round(x)) << p.Describe();
            distinct.insert(point.coordinates);
        }
        for (float c : p.objective) ASSERT_EQ(c, std::round(c));
        with_duplicates += distinct.size() < p.points.size();
    }
    EXPECT_GE(with_duplicates, 10);
}

TEST(ProblemGeneratorTest, FlatCloudsLieOnOneHyperplane) {
    GeneratorOptions options;
    // Flat is decided before grid, so the default grid share can stay as it is.
    options.flat_share = 1.0;
    ProblemGenerator generator(5, options);
    for (int i = 0; i < 20; ++i) {
        const RandomProblem p = generator.Next();
        ASSERT_TRUE(p.lower_dimensional());
        // Exact equality is meant: the generator gives every point of a flat cloud the same last
        // float, not merely a close one.
        const float plane = p.points[0].coordinates.back();
        for (const Point& point : p.points) ASSERT_EQ(point.coordinates.back(), plane) << p.Describe();
    }
}

TEST(ProblemGeneratorTest, TellsLowerDimensionalCloudsApart) {
    RandomProblem p;
    p.dimension = 3;
    const auto cloud = [](std::vector<std::vector<float>> coordinates) {
        std::vector<Point> points;
        for (auto& c : coordinates) {
            Point q(3);
            // Replaces the coordinates whole, so each inner list must have three entries to match
            // p.dimension.
            q.coordinates = c;
            points.push_back(q);
        }
        return points;
    };
    // The differences from the first corner are the three unit vectors, so the rank is 3, the full
    // dimension.
    p.points = cloud({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    EXPECT_FALSE(p.lower_dimensional());
    // All differences have a last entry of 0, so the rank stops at 2. The repeated first point
    // adds a zero row.
    p.points = cloud({{1, 1, 1}, {2, 3, 1}, {5, -1, 1}, {2, 2, 1}, {1, 1, 1}});  // the plane z = 1
    EXPECT_TRUE(p.lower_dimensional());
    p.points = cloud({{1, 2, 3}, {2, 4, 6}, {3, 6, 9}, {1, 2, 3}});  // a line
    EXPECT_TRUE(p.lower_dimensional());
    // Every difference is 0, which also makes the pivot threshold 0; the rank must still come out
    // as 0.
    p.points = cloud({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}});  // one point
    EXPECT_TRUE(p.lower_dimensional());
}

TEST(ProblemFileWriterTest, WritesTheProblemFileFormat) {
    RandomProblem p;
    p.dimension = 2;
    p.objective = {1, 0.1f};
    p.rhs = -2.5f;
    p.kind = "ECH*";
    p.alpha = 0.3f;
    Point a(2), b(2);
    a.coordinates = {0, -1e-3f};
    // Values that six-digit stream output would spoil: 12345678 would turn into 1.23457e+07 and a
    // third would lose its last digits.
    b.coordinates = {12345678, 1.0f / 3};
    p.points = {a, b};
    EXPECT_EQ(Text(p), "2\n1 0.1\n-2.5\nECH* 0.3\n2\n0 -0.001\n12345678 0.33333334\n");
    // Index, placement and shape were not set, so the line shows their defaults: #0, hit and
    // spread.
    EXPECT_EQ(p.Describe(), "#0 d=2 n=2 ECH* alpha=0.3 b=-2.5 hit spread");
}

TEST(ProblemFileWriterTest, EveryNumberReadsBackExactly) {
    ProblemGenerator generator(11);
    const RandomProblem p = generator.Next();
    std::istringstream in(Text(p));
    int d = 0, n = 0;
    float value = 0;
    std::string kind;
    in >> d;
    ASSERT_EQ(d, p.dimension);
    for (float c : p.objective) {
        in >> value;
        // Exact comparison on purpose, as the shortest form must restore the very same float.
        EXPECT_EQ(value, c);
    }
    in >> value;
    EXPECT_EQ(value, p.rhs);
    in >> kind >> value >> n;
    EXPECT_EQ(kind, p.kind);
    EXPECT_EQ(value, p.alpha);
    ASSERT_EQ(n, static_cast<int>(p.points.size()));
    for (const Point& point : p.points) {
        for (float x : point.coordinates) {
            in >> value;
            EXPECT_EQ(value, x);
        }
    }
    // Checked before the extra read: a text that ended too early would also reach the end of
    // input, and the last expectation alone would not notice.
    EXPECT_TRUE(in);
    in >> value;
    EXPECT_TRUE(in.eof());
}
