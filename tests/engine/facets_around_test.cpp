// The facets around an optimum, held to the region's definition by a support function worked out here
// on its own (a plain sort of the projections with the judge's weights): every facet's plane supports
// the region, its corners lie on the plane, run counter-clockwise seen from outside and are vertices of
// the region (each is the region's farthest point along the facet's normal tipped towards it), the
// neighbours share an edge (an end in 2-D) with the deciding facet, and the deciding facet holds the
// point where the ray enters.
#include "engine/region/facets_around.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/region/exact_weights.h"
#include "engine/region/region_face.h"
#include "engine/solve/exact_method.h"
#include "engine/solve/outcome.h"
#include "engine/common/solve_error.h"
#include "kelvani/legacy/point.h"
#include "support/random_problems.h"
#include "support/reference_weights.h"

namespace {

using Vector = std::vector<double>;

struct Cloud {
    int d;
    Vector points;  // point after point
    int size() const { return static_cast<int>(points.size()) / d; }
    const double* point(int j) const { return &points[static_cast<std::size_t>(j) * static_cast<std::size_t>(d)]; }
};

// Normal points about (3, 3, 3) in single precision, as a problem file holds them.
Cloud GaussianCloud(int d, int n, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(3.0, 1.0);
    Cloud cloud{d, Vector(static_cast<std::size_t>(n) * static_cast<std::size_t>(d))};
    for (double& x : cloud.points) x = static_cast<float>(normal(random));
    return cloud;
}

// The integer grid {1, ..., side}^d: ties everywhere, so that faces hold long blocks of points.
Cloud GridCloud(int d, int side) {
    Cloud cloud{d, {}};
    std::vector<int> at(static_cast<std::size_t>(d), 1);
    for (;;) {
        for (const int x : at) cloud.points.push_back(x);
        std::size_t i = 0;
        while (i < at.size() && ++at[i] > side) at[i++] = 1;
        if (i == at.size()) break;
    }
    return cloud;
}

double Dot(const double* a, const double* b, int d) {
    double sum = 0.0;
    for (int i = 0; i < d; ++i) sum += a[i] * b[i];
    return sum;
}

// The region's farthest point along y and its value, by one sort of the projections: the largest
// weight on the largest projection, and so on.
struct Farthest {
    double value;
    Vector point;
};
Farthest FarthestAlong(const Cloud& cloud, const Vector& ascending_weights, const Vector& y) {
    const int n = cloud.size();
    std::vector<std::pair<double, int>> projections;
    for (int j = 0; j < n; ++j) projections.emplace_back(Dot(cloud.point(j), y.data(), cloud.d), j);
    std::sort(projections.begin(), projections.end());
    Farthest far{0.0, Vector(static_cast<std::size_t>(cloud.d), 0.0)};
    for (int r = 0; r < n; ++r) {
        const double w = ascending_weights[static_cast<std::size_t>(r)];
        far.value += w * projections[static_cast<std::size_t>(r)].first;
        for (int i = 0; i < cloud.d; ++i) far.point[static_cast<std::size_t>(i)] += w * cloud.point(projections[static_cast<std::size_t>(r)].second)[i];
    }
    return far;
}

double Radius(const Cloud& cloud) {
    double r = 0.0;
    for (int j = 0; j < cloud.size(); ++j) r = std::max(r, std::sqrt(Dot(cloud.point(j), cloud.point(j), cloud.d)));
    return r;
}

Vector Corner(const kelvani::FacetRecord& facet, std::size_t k, int d) {
    const std::size_t count = facet.corners.size() / static_cast<std::size_t>(d);
    const auto at = facet.corners.begin() + static_cast<std::ptrdiff_t>((k % count) * static_cast<std::size_t>(d));
    return Vector(at, at + d);
}

Vector Minus(const Vector& a, const Vector& b) {
    Vector out(a);
    for (std::size_t i = 0; i < a.size(); ++i) out[i] -= b[i];
    return out;
}

Vector Cross(const Vector& a, const Vector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Norm(const Vector& v) { return std::sqrt(Dot(v.data(), v.data(), static_cast<int>(v.size()))); }

// The direction, in the facet's plane, whose farthest point on the facet is corner k alone: the sum of
// the outward unit normals of the two edges at it.
Vector InPlaneTowards(const kelvani::FacetRecord& facet, std::size_t k, int d) {
    const std::size_t count = facet.corners.size() / static_cast<std::size_t>(d);
    if (d == 2) {
        // The first end lies against the normal turned a quarter to the left, the second along it.
        const Vector along = {-facet.normal[1], facet.normal[0]};
        return k == 0 ? Vector{-along[0], -along[1]} : along;
    }
    const Vector here = Corner(facet, k, d);
    const Vector before = Corner(facet, k + count - 1, d);
    const Vector after = Corner(facet, k + 1, d);
    Vector in = Cross(Minus(here, before), facet.normal);
    Vector out = Cross(Minus(after, here), facet.normal);
    const double a = Norm(in), b = Norm(out);
    return {in[0] / a + out[0] / b, in[1] / a + out[1] / b, in[2] / a + out[2] / b};
}

struct Case {
    std::string kind;
    float alpha;
    int d;
    int n;              // points of a Gaussian cloud; 0 for the grid
    int grid_side = 0;  // the grid's points along each axis
};

std::string Name(const ::testing::TestParamInfo<Case>& info) {
    std::string kind = info.param.kind == "ECH*" ? "EchStar" : info.param.kind;
    const std::string cloud = info.param.grid_side > 0 ? "_grid" + std::to_string(info.param.grid_side)
                                                        : "_n" + std::to_string(info.param.n);
    return kind + "_d" + std::to_string(info.param.d) + cloud;
}

class FacetsAround : public ::testing::TestWithParam<Case> {};

TEST_P(FacetsAround, FacetsOfTheRegionRoundTheRayPoint) {
    const Case& c = GetParam();
    const Cloud cloud = c.grid_side > 0 ? GridCloud(c.d, c.grid_side) : GaussianCloud(c.d, c.n, 7u + static_cast<unsigned>(c.n));
    const int n = cloud.size();
    std::vector<double> reference = kelvani::testsupport::ReferenceWeights(c.kind, c.alpha, n);
    std::sort(reference.begin(), reference.end());
    kelvani::SolveLimits limits;
    kelvani::ExactMethod exact(c.d, n, cloud.points.data(), c.kind, c.alpha, {}, limits);
    // Through the middle of the cloud, a little off the axes' diagonal (the grid's: well off it).
    const Vector objective = c.grid_side > 0 ? (c.d == 3 ? Vector{1.0, 1.5, 2.0} : Vector{1.0, 1.5})
                                             : (c.d == 3 ? Vector{1.0, 0.97, 1.03} : Vector{1.0, 0.98});
    exact.Solve(objective, 1.0, limits);
    ASSERT_EQ(exact.status(), kelvani::kOptimal);
    // The facets first: Into hands the optimum over.
    const std::vector<kelvani::FacetRecord> facets = exact.FacetsAround(objective, true, limits);
    kelvani::Outcome outcome;
    exact.Into(outcome);

    const int d = c.d;
    const double radius = Radius(cloud);
    const double tolerance = 1e-9 * radius;
    ASSERT_FALSE(facets.empty());
    const kelvani::FacetRecord& deciding = facets.back();
    // The facet the solve found, to its tolerance: its normal near the solve's (whose master stops at
    // a relative gap of 1e-9, so its normal may be a hull facet's of the vertices found), and the ray
    // point at the solve's c . x = b / t.
    for (int i = 0; i < d; ++i) EXPECT_NEAR(deciding.normal[static_cast<std::size_t>(i)], outcome.normal[static_cast<std::size_t>(i)], 1e-4);
    double value = 0.0;
    for (int i = 0; i < d; ++i) value += objective[static_cast<std::size_t>(i)] * outcome.x[static_cast<std::size_t>(i)];
    const double entry_t = -deciding.h / Dot(deciding.normal.data(), objective.data(), d);
    EXPECT_NEAR(1.0 / entry_t, value, 1e-8 * value);
    // A facet in space has its own edge across each of its corners' pairs; an edge its two ends.
    const std::size_t deciding_corners = deciding.corners.size() / static_cast<std::size_t>(d);
    ASSERT_GE(deciding_corners, static_cast<std::size_t>(d)) << "the deciding face is a facet";
    EXPECT_EQ(facets.size() - 1, d == 3 ? deciding_corners : 2u) << "one neighbour across every edge (end)";

    for (std::size_t f = 0; f < facets.size(); ++f) {
        const kelvani::FacetRecord& facet = facets[f];
        SCOPED_TRACE("facet " + std::to_string(f) + " of " + std::to_string(facets.size()));
        ASSERT_EQ(facet.normal.size(), static_cast<std::size_t>(d));
        EXPECT_NEAR(Norm(facet.normal), 1.0, 1e-12);
        // Its plane supports D: no point of the region lies beyond it.
        EXPECT_NEAR(FarthestAlong(cloud, reference, facet.normal).value + facet.h, 0.0, tolerance);
        const std::size_t count = facet.corners.size() / static_cast<std::size_t>(d);
        ASSERT_GE(count, static_cast<std::size_t>(d));
        for (std::size_t k = 0; k < count; ++k) {
            const Vector corner = Corner(facet, k, d);
            EXPECT_NEAR(Dot(facet.normal.data(), corner.data(), d) + facet.h, 0.0, tolerance) << "corner " << k;
            // A vertex of D: its farthest point along the normal tipped a little towards the corner.
            Vector towards = InPlaneTowards(facet, k, d);
            const double length = Norm(towards);
            Vector tipped(facet.normal);
            for (int i = 0; i < d; ++i) tipped[static_cast<std::size_t>(i)] += 1e-12 * towards[static_cast<std::size_t>(i)] / length;
            const Vector vertex = FarthestAlong(cloud, reference, tipped).point;
            EXPECT_LE(Norm(Minus(vertex, corner)), tolerance) << "corner " << k << " is a vertex of the region";
            if (d == 3) {
                // Counter-clockwise seen from outside.
                const Vector turn = Cross(Minus(Corner(facet, k + 1, d), corner), Minus(Corner(facet, k + 2, d), corner));
                EXPECT_GT(Dot(turn.data(), facet.normal.data(), d), 0.0) << "corner " << k;
            }
        }
    }

    // Neighbour k shares the deciding facet's edge from corner k to k + 1 (in 2-D its first neighbour
    // the first end, its second the second).
    for (std::size_t f = 0; f + 1 < facets.size(); ++f) {
        const std::vector<std::size_t> shared =
            d == 3 ? std::vector<std::size_t>{f, (f + 1) % deciding_corners} : std::vector<std::size_t>{f == 0 ? 0u : 1u};
        for (const std::size_t k : shared) {
            const Vector corner = Corner(deciding, k, d);
            double nearest = INFINITY;
            for (std::size_t j = 0; j < facets[f].corners.size() / static_cast<std::size_t>(d); ++j) {
                nearest = std::min(nearest, Norm(Minus(Corner(facets[f], j, d), corner)));
            }
            EXPECT_LE(nearest, tolerance) << "neighbour " << f << " holds corner " << k << " of the deciding facet";
        }
    }

    // The ray point t c, t = -h / (u . c), lies on the deciding facet: inside every edge.
    const double t = -deciding.h / Dot(deciding.normal.data(), objective.data(), d);
    Vector ray_point(objective);
    for (double& x : ray_point) x *= t;
    if (d == 3) {
        for (std::size_t k = 0; k < deciding_corners; ++k) {
            const Vector a = Corner(deciding, k, d);
            const Vector edge = Minus(Corner(deciding, k + 1, d), a);
            const Vector out = Cross(edge, deciding.normal);
            EXPECT_LE(Dot(out.data(), Minus(ray_point, a).data(), 3) / Norm(out), tolerance) << "inside edge " << k;
        }
    } else {
        const Vector along = {-deciding.normal[1], deciding.normal[0]};
        const double at = Dot(along.data(), ray_point.data(), 2);
        EXPECT_GE(at, Dot(along.data(), Corner(deciding, 0, 2).data(), 2) - tolerance);
        EXPECT_LE(at, Dot(along.data(), Corner(deciding, 1, 2).data(), 2) + tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Clouds, FacetsAround,
                         ::testing::Values(Case{"ECH", 0.1f, 3, 30}, Case{"ECH", 0.1f, 3, 1000}, Case{"ECH", 0.1f, 3, 100000},
                                           Case{"zonoid", 0.3f, 3, 30}, Case{"zonoid", 0.3f, 3, 1000},
                                           Case{"zonoid", 0.3f, 3, 100000}, Case{"geometrical", 0.9f, 3, 30},
                                           Case{"geometrical", 0.9f, 3, 1000}, Case{"geometrical", 0.9f, 3, 100000},
                                           Case{"ECH*", 0.5f, 3, 1000}, Case{"manual", 0.5f, 3, 1000},
                                           Case{"ECH", 0.1f, 2, 1000}, Case{"zonoid", 0.3f, 2, 100000},
                                           Case{"geometrical", 0.9f, 2, 30}, Case{"manual", 0.5f, 3, 0, 5},
                                           Case{"zonoid", 0.3f, 3, 0, 5}, Case{"ECH", 0.2f, 3, 0, 4},
                                           Case{"zonoid", 0.25f, 2, 0, 6}),
                         Name);

// The generator's clouds in two and three dimensions (spread, grids with repeated and aligned points,
// flat ones, every kind): every facet found has a plane that supports the region and corners on it.
TEST(FacetsAroundOptimum, EveryFacetOfRandomCloudsSupportsTheRegion) {
    kelvani::testsupport::GeneratorOptions options;
    options.max_dimension = 3;
    options.hit_share = 1.0;
    kelvani::testsupport::ProblemGenerator generator(20260104, options);
    int checked = 0;
    for (int i = 0; i < 1000; ++i) {
        const kelvani::testsupport::RandomProblem problem = generator.Next();
        SCOPED_TRACE(problem.Describe());
        const int d = problem.dimension;
        Cloud cloud{d, {}};
        for (const Point& p : problem.points) cloud.points.insert(cloud.points.end(), p.coordinates.begin(), p.coordinates.begin() + d);
        // The region's own weights (a judge's may round a weight at the clean-up's threshold the other
        // way): what is checked here is the facets' geometry.
        const std::vector<double> weights = kelvani::ExactWeights(problem.kind, problem.alpha, cloud.size(), {});
        kelvani::SolveLimits limits;
        kelvani::ExactMethod exact(d, cloud.size(), cloud.points.data(), problem.kind, problem.alpha, {}, limits);
        const Vector objective(problem.objective.begin(), problem.objective.end());
        try {
            exact.Solve(objective, problem.rhs, limits);
        } catch (const kelvani::SolveError&) {
            continue;  // no certified outcome: nothing to draw
        }
        if (exact.status() != kelvani::kOptimal) continue;
        const std::vector<kelvani::FacetRecord> facets = exact.FacetsAround(objective, true, limits);
        ASSERT_FALSE(facets.empty());
        double radius = Radius(cloud);
        if (!(radius > 0)) radius = 1;
        for (const kelvani::FacetRecord& facet : facets) {
            EXPECT_NEAR(FarthestAlong(cloud, weights, facet.normal).value + facet.h, 0.0, 1e-8 * radius);
            for (std::size_t k = 0; k + static_cast<std::size_t>(d) <= facet.corners.size(); k += static_cast<std::size_t>(d)) {
                EXPECT_NEAR(Dot(facet.normal.data(), &facet.corners[k], d) + facet.h, 0.0, 1e-8 * radius);
            }
        }
        ++checked;
    }
    EXPECT_GE(checked, 300);
}

// Past three dimensions the facet has no corners to give: the solve's facet alone.
TEST(FacetsAroundOptimum, BeyondThreeDimensionsTheSolvesFacetAlone) {
    const Cloud cloud = GaussianCloud(4, 200, 3u);
    kelvani::SolveLimits limits;
    kelvani::ExactMethod exact(4, 200, cloud.points.data(), "zonoid", 0.3f, {}, limits);
    const Vector objective = {1.0, 1.0, 1.0, 1.0};
    exact.Solve(objective, 1.0, limits);
    ASSERT_EQ(exact.status(), kelvani::kOptimal);
    const std::vector<kelvani::FacetRecord> facets = exact.FacetsAround(objective, true, limits);
    kelvani::Outcome outcome;
    exact.Into(outcome);
    ASSERT_EQ(facets.size(), 1u);
    EXPECT_EQ(facets[0].normal, outcome.normal);
    EXPECT_EQ(facets[0].h, outcome.h);
    EXPECT_TRUE(facets[0].corners.empty());
}

}  // namespace
