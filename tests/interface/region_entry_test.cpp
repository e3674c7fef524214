// The exact region of kelvani_region against the definition. For small clouds the region is the hull
// of the weighted means over all n! orderings: every reported vertex is one of those means, every mean
// lies inside every reported facet, and the facets close up into the polytope's boundary (in 3-D each
// edge is walked once each way, in 2-D the edges chain into one counter-clockwise cycle), so the
// reported polytope is that hull. For larger clouds every facet is held to the support function,
// worked out here by a plain sort of the projections: the region's farthest point along the normal
// lies on the facet's plane. Then flat data, the vertex limit and refused input.
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/kelvani.h"
#include "support/reference_weights.h"

namespace {

using Points = std::vector<double>;  // point after point

Points RandomCloud(int d, int n, unsigned seed, double spread = 1.0, double offset = 0.0) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0.0, spread);
    Points points(static_cast<std::size_t>(n * d));
    // Floats, so that the oracle's single-precision copy is the cloud exactly.
    for (double& x : points) x = static_cast<float>(normal(random) + offset);
    return points;
}

// The region as kelvani_region gives it, released when it goes out of scope.
class Region {
public:
    Region(int d, const Points& points, const char* kind, double alpha, int max_vertices = 0) {
        status_ = kelvani_region(d, static_cast<int>(points.size()) / d, points.data(), kind, alpha, nullptr,
                                 max_vertices, &result_);
    }
    ~Region() { kelvani_region_free(&result_); }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    int status() const { return status_; }
    const kelvani_region_result& operator*() const { return result_; }
    const kelvani_region_result* operator->() const { return &result_; }
    const double* vertex(int v) const { return result_.vertices + static_cast<std::ptrdiff_t>(v) * result_.dimension; }

private:
    int status_;
    kelvani_region_result result_{};
};

double Dot(const double* a, const double* b, int d) {
    double sum = 0.0;
    for (int i = 0; i < d; ++i) sum += a[i] * b[i];
    return sum;
}

double Radius(const Points& points, int d) {
    double r = 0.0;
    for (std::size_t j = 0; j < points.size(); j += static_cast<std::size_t>(d)) r = std::max(r, std::sqrt(Dot(&points[j], &points[j], d)));
    return r > 0 ? r : 1.0;
}

// Every weighted mean sum_i w[i] x[pi(i)] over all orderings pi.
Points AllWeightedMeans(int d, const Points& points, const std::vector<double>& weights) {
    const int n = static_cast<int>(weights.size());
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    Points means;
    do {
        for (int i = 0; i < d; ++i) {
            double sum = 0.0;
            for (int r = 0; r < n; ++r) sum += weights[static_cast<std::size_t>(r)] * points[static_cast<std::size_t>(order[static_cast<std::size_t>(r)] * d + i)];
            means.push_back(sum);
        }
    } while (std::next_permutation(order.begin(), order.end()));
    return means;
}

// max over the region of u . a: the largest weight on the largest projection, and so on.
double Farthest(int d, const Points& points, const std::vector<double>& weights, const double* u) {
    const std::size_t n = weights.size();
    std::vector<double> projections(n);
    for (std::size_t j = 0; j < n; ++j) projections[j] = Dot(&points[j * static_cast<std::size_t>(d)], u, d);
    std::sort(projections.begin(), projections.end());
    std::vector<double> ascending(weights);
    std::sort(ascending.begin(), ascending.end());
    double sum = 0.0;
    for (std::size_t r = 0; r < n; ++r) sum += ascending[r] * projections[r];
    return sum;
}

// Unit normals, facet vertices on their planes, and a closed boundary: in 3-D every directed edge of
// the facet cycles once and its reverse once, in 2-D one counter-clockwise cycle through every vertex.
void ExpectClosedBoundary(const Region& region, double tolerance) {
    const int d = region->dimension;
    std::map<std::pair<int, int>, int> edges;
    std::set<int> used;
    for (int f = 0; f < region->facet_count; ++f) {
        const kelvani_region_facet& facet = region->facets[f];
        EXPECT_NEAR(Dot(facet.normal, facet.normal, d), 1.0, 1e-12) << "facet " << f;
        ASSERT_GE(facet.vertex_count, region->affine_dimension) << "facet " << f;
        for (int k = 0; k < facet.vertex_count; ++k) {
            const int v = facet.vertices[k];
            ASSERT_GE(v, 0);
            ASSERT_LT(v, region->vertex_count);
            used.insert(v);
            EXPECT_NEAR(Dot(facet.normal, region.vertex(v), d) + facet.h, 0.0, tolerance) << "facet " << f << " vertex " << v;
            if (d == 3 || d == 2) ++edges[{v, facet.vertices[(k + 1) % facet.vertex_count]}];
        }
    }
    EXPECT_EQ(used.size(), static_cast<std::size_t>(region->vertex_count)) << "every vertex lies on a facet";
    if (d == 3) {
        for (const auto& [edge, count] : edges) {
            EXPECT_EQ(count, 1) << "edge " << edge.first << "-" << edge.second;
            EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << "edge " << edge.first << "-" << edge.second << " has no twin";
        }
        // Euler's formula for the boundary of a convex polytope.
        EXPECT_EQ(region->vertex_count - static_cast<int>(edges.size()) / 2 + region->facet_count, 2);
    }
    if (d == 2) {
        // Each edge facet a -> b (counted there together with b -> a, as a cycle of two): one step a -> b.
        std::map<int, int> next;
        for (int f = 0; f < region->facet_count; ++f) next[region->facets[f].vertices[0]] = region->facets[f].vertices[1];
        ASSERT_EQ(next.size(), static_cast<std::size_t>(region->vertex_count));
        int at = next.begin()->first, steps = 0;
        double twice_area = 0.0;
        do {
            const int to = next[at];
            twice_area += region.vertex(at)[0] * region.vertex(to)[1] - region.vertex(to)[0] * region.vertex(at)[1];
            at = to;
            ++steps;
        } while (at != next.begin()->first && steps <= region->vertex_count);
        EXPECT_EQ(steps, region->vertex_count) << "the edges make one cycle";
        EXPECT_GT(twice_area, 0.0) << "counter-clockwise";
    }
}

struct SmallCase {
    const char* kind;
    float alpha;
    int d;
    int n;
    unsigned seed;
};

class SmallRegion : public ::testing::TestWithParam<SmallCase> {};

TEST_P(SmallRegion, IsTheHullOfAllWeightedMeans) {
    const SmallCase c = GetParam();
    const Points points = RandomCloud(c.d, c.n, c.seed);
    const Region region(c.d, points, c.kind, c.alpha);
    ASSERT_EQ(region.status(), KELVANI_REGION_BUILT) << region->error;
    ASSERT_EQ(region->dimension, c.d);
    EXPECT_EQ(region->affine_dimension, c.d);
    const double tolerance = 1e-9 * Radius(points, c.d);

    const Points means = AllWeightedMeans(c.d, points, kelvani::testsupport::ReferenceWeights(c.kind, c.alpha, c.n));
    for (int v = 0; v < region->vertex_count; ++v) {
        bool is_mean = false;
        for (std::size_t m = 0; m < means.size() && !is_mean; m += static_cast<std::size_t>(c.d)) {
            double gap = 0.0;
            for (int i = 0; i < c.d; ++i) gap = std::max(gap, std::fabs(means[m + static_cast<std::size_t>(i)] - region.vertex(v)[i]));
            is_mean = gap <= tolerance;
        }
        EXPECT_TRUE(is_mean) << "vertex " << v << " is no weighted mean";
    }
    for (int f = 0; f < region->facet_count; ++f) {
        const kelvani_region_facet& facet = region->facets[f];
        double highest = -INFINITY;
        for (std::size_t m = 0; m < means.size(); m += static_cast<std::size_t>(c.d)) {
            highest = std::max(highest, Dot(facet.normal, &means[m], c.d) + facet.h);
        }
        EXPECT_LE(highest, tolerance) << "a weighted mean lies beyond facet " << f;
    }
    ExpectClosedBoundary(region, tolerance);
    EXPECT_GT(region->oracle_calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SmallRegion,
                         ::testing::Values(SmallCase{"zonoid", 0.3f, 2, 6, 1}, SmallCase{"zonoid", 0.5f, 3, 7, 2},
                                           SmallCase{"ECH", 0.25f, 2, 7, 3}, SmallCase{"ECH", 0.5f, 3, 6, 4},
                                           SmallCase{"ECH*", 0.4f, 3, 7, 5}, SmallCase{"geometrical", 0.5f, 2, 5, 6},
                                           SmallCase{"geometrical", 0.7f, 3, 7, 7}, SmallCase{"manual", 0.5f, 3, 7, 8},
                                           SmallCase{"zonoid", 0.2f, 3, 5, 9}, SmallCase{"ECH*", 0.7f, 2, 6, 10}));

struct LargeCase {
    const char* kind;
    float alpha;
    int d;
    int n;
    unsigned seed;
    double offset;  // the cloud's distance from the origin along every axis
};

class LargeRegion : public ::testing::TestWithParam<LargeCase> {};

TEST_P(LargeRegion, EveryFacetHoldsTheRegionOnOneSide) {
    const LargeCase c = GetParam();
    const Points points = RandomCloud(c.d, c.n, c.seed, 1.0, c.offset);
    const Region region(c.d, points, c.kind, c.alpha);
    ASSERT_EQ(region.status(), KELVANI_REGION_BUILT) << region->error;
    EXPECT_EQ(region->affine_dimension, c.d);
    // The build's tolerance is 1e-9 of the radius in its units, each coordinate scaled by a power of
    // two: a few times that in the data's.
    const double tolerance = 4e-9 * Radius(points, c.d);
    const std::vector<double> weights = kelvani::testsupport::ReferenceWeights(c.kind, c.alpha, c.n);
    ASSERT_GT(region->facet_count, c.d);
    for (int f = 0; f < region->facet_count; ++f) {
        const kelvani_region_facet& facet = region->facets[f];
        EXPECT_NEAR(Farthest(c.d, points, weights, facet.normal) + facet.h, 0.0, tolerance) << "facet " << f;
    }
    if (c.d <= 3) ExpectClosedBoundary(region, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LargeRegion,
                         ::testing::Values(LargeCase{"zonoid", 0.3f, 2, 200, 11, 0.0}, LargeCase{"ECH", 0.2f, 2, 60, 12, 5.0},
                                           LargeCase{"zonoid", 0.5f, 3, 60, 13, 0.0}, LargeCase{"ECH", 0.34f, 3, 12, 14, -3.0},
                                           LargeCase{"geometrical", 0.2f, 3, 100, 15, 0.0},
                                           LargeCase{"zonoid", 0.5f, 4, 14, 16, 0.0}));

TEST(FlatRegion, SpansOnlyTheDimensionsOfTheData) {
    // Collinear points in 2-D: a segment. Coplanar points in 3-D (z = 1): a polygon, whose edges are
    // its facets, with normals in the plane. All points equal: one vertex.
    const Points line = {0, 0, 1, 2, 2, 4, 3, 6};
    const Region segment(2, line, "zonoid", 0.5);
    ASSERT_EQ(segment.status(), KELVANI_REGION_BUILT) << segment->error;
    EXPECT_EQ(segment->affine_dimension, 1);
    EXPECT_EQ(segment->vertex_count, 2);
    EXPECT_EQ(segment->facet_count, 2);
    // The zonoid 0.5 region of 0, 1, 2, 3 along the line: the means of two points, from 0.5 to 2.5.
    EXPECT_NEAR(segment.vertex(0)[0], 0.5, 1e-12);
    EXPECT_NEAR(segment.vertex(1)[1], 5.0, 1e-12);

    Points plane = RandomCloud(3, 8, 21);
    for (std::size_t j = 2; j < plane.size(); j += 3) plane[j] = 1.0;
    const Region polygon(3, plane, "zonoid", 0.4);
    ASSERT_EQ(polygon.status(), KELVANI_REGION_BUILT) << polygon->error;
    EXPECT_EQ(polygon->affine_dimension, 2);
    EXPECT_EQ(polygon->facet_count, polygon->vertex_count);
    for (int f = 0; f < polygon->facet_count; ++f) {
        EXPECT_EQ(polygon->facets[f].vertex_count, 2);
        EXPECT_NEAR(polygon->facets[f].normal[2], 0.0, 1e-12);
    }
    for (int v = 0; v < polygon->vertex_count; ++v) EXPECT_DOUBLE_EQ(polygon.vertex(v)[2], 1.0);

    const Region point(3, {1, 2, 3, 1, 2, 3, 1, 2, 3}, "ECH", 0.5);
    ASSERT_EQ(point.status(), KELVANI_REGION_BUILT) << point->error;
    EXPECT_EQ(point->affine_dimension, 0);
    ASSERT_EQ(point->vertex_count, 1);
    EXPECT_EQ(point->facet_count, 0);
    EXPECT_EQ(std::vector<double>(point->vertices, point->vertices + 3), (std::vector<double>{1, 2, 3}));
}

TEST(RegionLimits, TooManyVerticesStopAtTheHullOfTheFirstOnes) {
    // The hull of the first max_vertices vertices found: each a vertex of the region, so the region
    // reaches every facet's plane (and goes beyond some), and a closed boundary of its own.
    const Points points = RandomCloud(3, 200, 31);
    const std::vector<double> weights = kelvani::testsupport::ReferenceWeights("zonoid", 0.3f, 200);
    const double tolerance = 4e-9 * Radius(points, 3);
    for (const int limit : {5, 50, 3000}) {
        SCOPED_TRACE("max_vertices = " + std::to_string(limit));
        const Region region(3, points, "zonoid", 0.3, limit);
        EXPECT_EQ(region.status(), KELVANI_REGION_TOO_LARGE);
        EXPECT_EQ(region->complete, 0);
        EXPECT_EQ(region->vertex_count, limit);
        EXPECT_EQ(std::string(region->error), "the region has more than " + std::to_string(limit) +
                                                  " vertices, the limit given; the result holds the hull of the first " +
                                                  std::to_string(limit) + " found, inside the region");
        bool beyond_some = false;
        for (int f = 0; f < region->facet_count; ++f) {
            const double reach = Farthest(3, points, weights, region->facets[f].normal) + region->facets[f].h;
            EXPECT_GE(reach, -tolerance) << "facet " << f;
            beyond_some = beyond_some || reach > tolerance;
        }
        EXPECT_TRUE(beyond_some) << "the hull stopped short of the region";
        ExpectClosedBoundary(region, tolerance);
    }

    // Too few to span the region: no hull, and the warning says so.
    const Region none(3, points, "zonoid", 0.3, 2);
    EXPECT_EQ(none.status(), KELVANI_REGION_TOO_LARGE);
    EXPECT_EQ(none->vertex_count, 0);
    EXPECT_EQ(none->vertices, nullptr);
    EXPECT_EQ(std::string(none->error),
              "the region has more than 2 vertices, the limit given; the result holds no hull: so few vertices do not "
              "span the region");

    // A whole region says so too.
    const Region whole(3, RandomCloud(3, 8, 5), "zonoid", 0.5);
    ASSERT_EQ(whole.status(), KELVANI_REGION_BUILT) << whole->error;
    EXPECT_EQ(whole->complete, 1);
    EXPECT_STREQ(whole->error, "");
}

TEST(RegionLimits, TheDefaultLimitIsNamedAsSuch) {
    // ECH 0.1 on 1000 points has far more than the default 100000 vertices.
    const Points points = RandomCloud(3, 1000, 17);
    const Region region(3, points, "ECH", 0.1);
    EXPECT_EQ(region.status(), KELVANI_REGION_TOO_LARGE);
    EXPECT_EQ(region->vertex_count, 100000);
    EXPECT_EQ(std::string(region->error),
              "the region has more than 100000 vertices, the default limit (max_vertices = 0); the result holds the hull "
              "of the first 100000 found, inside the region");
}

TEST(RegionInput, IsRefusedWithTheReason) {
    const Points points = {0, 0, 1, 0, 0, 1};
    kelvani_region_result result;
    const struct {
        int d, n;
        const double* points;
        const char* kind;
        double alpha;
        const char* error;
    } cases[] = {
        {2, 3, nullptr, "zonoid", 0.5, "no data points given: points is NULL"},
        {2, 3, points.data(), nullptr, 0.5, "no region kind given: kind is NULL"},
        {2, 3, points.data(), "zonoid", NAN, "alpha is not a finite number"},
        {2, 3, points.data(), "general", 0.5, "region kind 'general' needs n = 3 caller weights, but weights is NULL"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kelvani_region(c.d, c.n, c.points, c.kind, c.alpha, nullptr, 0, &result), KELVANI_REGION_ERROR);
        EXPECT_STREQ(result.error, c.error);
        EXPECT_EQ(result.vertices, nullptr);
        kelvani_region_free(&result);
    }
    const Points huge = {1e300, 0, 1, 0, 0, 1};
    EXPECT_EQ(kelvani_region(2, 3, huge.data(), "zonoid", 0.5, nullptr, 0, &result), KELVANI_REGION_ERROR);
    EXPECT_STREQ(result.error, "points[0, 0] = inf lies beyond the range of single precision");
    kelvani_region_free(&result);
    EXPECT_EQ(kelvani_region(2, 3, points.data(), "zonoid", 0.5, nullptr, 0, nullptr), KELVANI_REGION_ERROR);
}

TEST(RegionInput, GeneralWeightsAreTheCallers) {
    // All weight on one point: the region is the hull of the data, the triangle itself.
    const Points points = {0, 0, 1, 0, 0, 1};
    const double weights[] = {0, 0, 1};
    kelvani_region_result result;
    ASSERT_EQ(kelvani_region(2, 3, points.data(), "general", 0, weights, 0, &result), KELVANI_REGION_BUILT) << result.error;
    EXPECT_EQ(result.vertex_count, 3);
    EXPECT_EQ(std::vector<double>(result.vertices, result.vertices + 6), (std::vector<double>{0, 0, 0, 1, 1, 0}));
    kelvani_region_free(&result);
}

}  // namespace
