// Properties of the rotation machinery on random clouds in general position: from the vertex of a
// sorted order, d - 1 rotation steps must pass through faces of the region up to a facet.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "kelvani/legacy/permutation.h"
#include "kelvani/legacy/process_ag.h"

namespace {

using kelvani::testing::Identity;
using kelvani::testing::MakePoint;
using kelvani::testing::MakeVector;

struct CloudCase {
    int d;
    const char* kind;
    float alpha;
    // Every second point repeats the one before it except in the last coordinate: axis-aligned
    // differences, whose rotation systems are singular.
    bool axis_aligned_pairs;
    std::uint32_t seed;
};

std::string Name(const CloudCase& c) {
    std::string kind = c.kind;
    std::replace(kind.begin(), kind.end(), '*', 'S');
    const std::string cloud = c.axis_aligned_pairs ? "_pairs" : "";
    return kind + "_d" + std::to_string(c.d) + cloud + "_seed" + std::to_string(c.seed);
}

// A uniform float in [-1, 1) from the generator's raw output, the same on every platform.
float Uniform(std::mt19937& rng) { return static_cast<float>(rng() >> 8) * (2.0f / 16777216.0f) - 1.0f; }

double DotD(const std::vector<float>& u, const std::vector<float>& v) {
    double s = 0;
    for (std::size_t i = 0; i < u.size(); ++i) s += double(u[i]) * v[i];
    return s;
}

double Length(const std::vector<float>& v) { return std::sqrt(DotD(v, v)); }

// max over the region of a . u: the weights against the ascending projections, in double precision.
double Support(const ProcessAg& engine, const std::vector<float>& u) {
    std::vector<double> projections;
    for (const Point& p : engine.data) projections.push_back(DotD(p.coordinates, u));
    std::sort(projections.begin(), projections.end());
    double s = 0;
    for (std::size_t i = 0; i < projections.size(); ++i) s += engine.weights[i] * projections[i];
    return s;
}

// Coordinates lie in [-5, 5]; single-precision rounding over d - 1 steps stays far below this share.
constexpr double kScale = 5.0;
constexpr double kTolerance = 1e-4;

class RandomCloud : public ::testing::TestWithParam<CloudCase> {
protected:
    void SetUp() override {
        const CloudCase& c = GetParam();
        std::mt19937 rng(c.seed);
        const int n = 5 + 7 * c.d;
        std::vector<Point> points;
        for (int i = 0; i < n; ++i) {
            std::vector<float> x(c.d);
            for (float& xi : x) xi = static_cast<float>(kScale) * Uniform(rng);
            if (c.axis_aligned_pairs && i % 2 == 1) {
                x = points.back().coordinates;
                x.back() = static_cast<float>(kScale) * Uniform(rng);
            }
            points.push_back(MakePoint(x));
        }
        engine = std::make_unique<ProcessAg>(c.kind, c.alpha, c.d, n, points, std::vector<float>{});

        // The vertex that maximises direction . a: data sorted along it, the identity order, and the
        // direction as unit normal.
        std::vector<float> direction(c.d);
        for (float& ci : direction) ci = Uniform(rng);
        SortByStaticOrder(engine->data, MakeVector(direction));
        const double length = Length(direction);
        for (float& ci : direction) ci = static_cast<float>(ci / length);
        vertex.dimension = c.d;
        vertex.k = 0;
        vertex.normal = MakeVector(direction);
        vertex.permutation = Identity(n);
    }

    void ExpectOrthogonalToDefiningVectors(const std::vector<float>& u, const kFace& face, const char* what,
                                           int step) const {
        for (const std::vector<float>& v : engine->GetDefVectors_kFace(face)) {
            if (!v.empty()) {
                EXPECT_NEAR(DotD(u, v) / Length(v), 0.0, kTolerance) << what << ", step " << step;
            }
        }
    }

    std::unique_ptr<ProcessAg> engine;
    kFace vertex;
};

}  // namespace

TEST_P(RandomCloud, RotationStepsReachAFacetThroughFacesOfTheRegion) {
    const int d = GetParam().d;
    kFace face = vertex;
    for (int step = 0; step + 1 < d; ++step) {
        const Vector r = engine->FindRotDirection(face);
        EXPECT_NEAR(Length(r.coordinates), 1.0, kTolerance) << "rotation, step " << step;
        EXPECT_NEAR(DotD(r.coordinates, face.normal.coordinates), 0.0, kTolerance) << "rotation, step " << step;
        ExpectOrthogonalToDefiningVectors(r.coordinates, face, "rotation", step);

        const std::vector<float> before = engine->CurrentExtremePoint(face.permutation);
        face = engine->RemoveOneDoF(face, r);
        const std::vector<float>& u = face.normal.coordinates;
        EXPECT_EQ(face.k, step + 1);
        EXPECT_NEAR(Length(u), 1.0, kTolerance) << "normal, step " << step;
        ExpectOrthogonalToDefiningVectors(u, face, "normal", step);

        // The new hyperplane holds the old face and the new extreme point, and supports the region.
        const std::vector<float> after = engine->CurrentExtremePoint(face.permutation);
        EXPECT_NEAR(DotD(u, after), DotD(u, before), kTolerance * kScale) << "step " << step;
        EXPECT_NEAR(DotD(u, after), Support(*engine, u), kTolerance * kScale) << "step " << step;
    }
}

std::vector<CloudCase> Clouds() {
    const struct {
        const char* kind;
        float alpha;
    } kinds[] = {{"zonoid", 0.4f}, {"ECH", 0.25f}, {"ECH*", 0.5f}, {"geometrical", 0.7f}, {"manual", 0.0f}};
    std::vector<CloudCase> cases;
    std::uint32_t seed = 1;
    for (int d = 2; d <= 6; ++d) {
        for (const auto& k : kinds) {
            for (const bool pairs : {false, true}) {
                for (int repeat = 0; repeat < 8; ++repeat) cases.push_back({d, k.kind, k.alpha, pairs, seed++});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomCloud, ::testing::ValuesIn(Clouds()),
                         [](const ::testing::TestParamInfo<CloudCase>& info) { return Name(info.param); });
