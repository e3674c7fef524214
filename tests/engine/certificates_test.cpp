#include "engine/certificates.h"

#include <cmath>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

Point P(std::vector<float> coordinates) {
    Point p(static_cast<int>(coordinates.size()));
    p.coordinates = std::move(coordinates);
    return p;
}

using Triangle = std::vector<Point>;

// Kind "manual" (weights (0, 0, 1)): the region is the triangle itself.
const std::vector<float> kHullWeights = {0, 0, 1};

// Truth known by hand, all with c = (1, 1):
// b = 1: optimum x = (1/7, 4/7) from the edge 0-1, where the ray enters at t = 7/5.
const Triangle kInFront = {P({1, 1.5f}), P({3, 1}), P({2.5f, 3.2f})};
// b = -1: optimum x = (-5/71, -22/71), value -27/71, from the edge 1-2, where the ray leaves.
const Triangle kInFrontAgain = {P({1.5f, 1}), P({1, 3}), P({3.2f, 2.5f})};
// Unlimited: the ray passes beside the triangle.
const Triangle kBeside = {P({0.3f, -0.8f}), P({3.3f, 1.2f}), P({0.5f, -2.8f})};
// Unlimited for b > 0: the triangle lies behind the origin.
const Triangle kBehind = {P({-3, -2}), P({-1.5f, -3.6f}), P({-2, -1.2f})};
// Unlimited: the ray passes the triangle on its way out, far from the origin.
const Triangle kFarBeside = {P({5, 1}), P({6, 1}), P({5.5f, 2})};
// The origin inside: the ray enters through the edge 0-1 at t = -1 and leaves through 1-2 at t = 1.
const Triangle kAround = {P({-2, -1}), P({2, -1}), P({0, 3})};

const Point kC = P({1, 1});

// The facet of a triangle on its edge i-j: the two points form the block of the two top positions,
// the normal points away from the third point.
Facet Edge(const Triangle& t, int i, int j) {
    const int k = 3 - i - j;
    const double ex = t[j].coordinates[0] - t[i].coordinates[0];
    const double ey = t[j].coordinates[1] - t[i].coordinates[1];
    double nx = -ey;
    double ny = ex;
    const double toward_third =
        nx * (t[k].coordinates[0] - t[i].coordinates[0]) + ny * (t[k].coordinates[1] - t[i].coordinates[1]);
    if (toward_third > 0) {
        nx = -nx;
        ny = -ny;
    }
    const double length = std::hypot(nx, ny);
    kFace face;
    face.dimension = 2;
    face.k = 1;
    face.normal = Vector(2);
    face.normal.coordinates = {static_cast<float>(nx / length), static_cast<float>(ny / length)};
    face.permutation = {k, i, j};
    face.block_starts = {1};
    face.block_sizes = {2};
    Facet facet(face);
    facet.CalculateAbsoluteMemberH(t[i]);
    return facet;
}

std::list<Facet> Edges(const Triangle& t) { return {Edge(t, 0, 1), Edge(t, 1, 2), Edge(t, 0, 2)}; }

// x = -(b / h) u, the answer a walk would report from the facet.
std::vector<float> AnswerOf(const Facet& facet, float b) {
    const float q = b / facet.member_h;
    return {-facet.normal.coordinates[0] * q, -facet.normal.coordinates[1] * q};
}

kelvani::Certifier Judge(const Triangle& t, float b) { return {kelvani::WeightedCloud(2, t, kHullWeights), kC, b}; }

void ExpectVerdict(const kelvani::Certificate& certificate, bool holds, const std::string& text) {
    EXPECT_EQ(certificate.holds, holds) << certificate.what;
    EXPECT_NE(certificate.what.find(text), std::string::npos) << certificate.what;
}

struct OptimalCase {
    const char* name;
    const Triangle* triangle;
    float b;
    int i, j;              // the edge offered as the deciding facet
    std::vector<float> x;  // the reported answer; empty: the edge's own -(b/h) u
    bool holds;
    const char* what;
};

class OptimalCases : public ::testing::TestWithParam<OptimalCase> {};

}  // namespace

TEST_P(OptimalCases, JudgeTheReportedAnswer) {
    const OptimalCase& c = GetParam();
    const Facet facet = Edge(*c.triangle, c.i, c.j);
    const std::vector<float> x = c.x.empty() ? AnswerOf(facet, c.b) : c.x;
    ExpectVerdict(Judge(*c.triangle, c.b).Optimal(facet, x), c.holds, c.what);
}

INSTANTIATE_TEST_SUITE_P(
    HandMade, OptimalCases,
    ::testing::Values(
        OptimalCase{"entry_facet", &kInFront, 1, 0, 1, {1.0f / 7, 4.0f / 7}, true, "entry facet holds the ray point"},
        OptimalCase{"entry_facet_own_answer", &kInFront, 1, 0, 1, {}, true, "entry facet holds the ray point"},
        OptimalCase{"exit_facet_b_negative",
                    &kInFrontAgain,
                    -1,
                    1,
                    2,
                    {-5.0f / 71, -22.0f / 71},
                    true,
                    "exit facet holds the ray point"},
        OptimalCase{"exit_facet_origin_inside", &kAround, -1, 1, 2, {}, true, "exit facet holds the ray point"},
        OptimalCase{"b_zero_x_zero", &kInFront, 0, 1, 2, {0, 0}, true, "b = 0"},
        // The exit facet's answer for b > 0 and the entry facet's for b < 0 are not feasible.
        OptimalCase{"exit_facet_b_positive", &kInFront, 1, 1, 2, {}, false, "x violates the constraint"},
        OptimalCase{"entry_facet_b_negative", &kInFrontAgain, -1, 0, 1, {}, false, "x violates the constraint"},
        OptimalCase{"edge_beside_the_ray", &kInFront, 1, 0, 2, {1.0f / 7, 4.0f / 7}, false, "does not meet"},
        OptimalCase{"x_too_large", &kInFront, 1, 0, 1, {1.01f / 7, 4.04f / 7}, false, "differs from the bound"},
        OptimalCase{"x_too_small", &kInFront, 1, 0, 1, {0.99f / 7, 3.96f / 7}, false, "x violates"},
        OptimalCase{"ray_point_behind_origin", &kAround, 1, 0, 1, {}, false, "not beyond the origin"},
        OptimalCase{"b_zero_ray_misses", &kBeside, 0, 0, 1, {0, 0}, false, "does not meet"},
        OptimalCase{"wrong_dimension", &kInFront, 1, 0, 1, {1.0f / 7}, false, "x has 1 coordinates"}),
    [](const ::testing::TestParamInfo<OptimalCase>& info) { return info.param.name; });

TEST(OptimalCertificateTest, DoesNotTrustTheFacetsNormal) {
    // A normal turned slightly off the edge moves x = -(b/h) u away from the optimum; the ray point is
    // found from the edge's points, so the bound b/t is still the true 5/7 and the answer is refused.
    Facet tilted = Edge(kInFront, 0, 1);
    tilted.normal.coordinates[0] *= 1.01f;
    tilted.CalculateAbsoluteMemberH(kInFront[0]);
    const kelvani::Certificate verdict = Judge(kInFront, 1).Optimal(tilted, AnswerOf(tilted, 1));
    EXPECT_FALSE(verdict.holds);
}

namespace {

struct UnlimitedCase {
    const char* name;
    const Triangle* triangle;
    float b;
    bool holds;
    const char* what;
};

class UnlimitedCases : public ::testing::TestWithParam<UnlimitedCase> {};

}  // namespace

TEST_P(UnlimitedCases, FindAWitnessAmongTheFacets) {
    const UnlimitedCase& c = GetParam();
    ExpectVerdict(Judge(*c.triangle, c.b).Unlimited(Edges(*c.triangle)), c.holds, c.what);
}

INSTANTIATE_TEST_SUITE_P(
    HandMade, UnlimitedCases,
    ::testing::Values(UnlimitedCase{"ray_beside", &kBeside, 1, true, "away from a back facet"},
                      UnlimitedCase{"region_behind", &kBehind, 1, true, "away from a back facet"},
                      UnlimitedCase{"ray_passes_far_out", &kFarBeside, 1, true, "between the entry and exit"},
                      UnlimitedCase{"ray_passes_far_out_b_negative", &kFarBeside, -1, true, "between"},
                      UnlimitedCase{"ray_hits", &kInFront, 1, false, "no witness direction from 3 facets"},
                      UnlimitedCase{"ray_hits_b_negative", &kInFrontAgain, -1, false, "no witness"},
                      UnlimitedCase{"origin_inside", &kAround, 1, false, "no witness"}),
    [](const ::testing::TestParamInfo<UnlimitedCase>& info) { return info.param.name; });

TEST(UnlimitedCertificateTest, OneSideAloneFindsNothing) {
    // The witness needs facets on both sides: the far edge alone gives neither construction.
    ExpectVerdict(Judge(kFarBeside, 1).Unlimited({Edge(kFarBeside, 1, 2)}), false, "from 1 facets");
    ExpectVerdict(Judge(kFarBeside, 1).Unlimited({}), false, "from 0 facets");
}

TEST(UnlimitedCertificateTest, AWitnessTouchingZeroServesOnlyWhenBIsNotPositive) {
    // min over the triangle of a . (0.5, -1) is 0, at the vertex (0, 0): s * y stays feasible for b <= 0
    // only, while c . y = -0.5 falls.
    const Triangle touching = {P({0, 0}), P({1, -2}), P({2, -1})};
    const std::vector<double> y = {0.5, -1};
    ExpectVerdict(Judge(touching, 0).UnlimitedWitness(y), true, "witness direction");
    ExpectVerdict(Judge(touching, -1).UnlimitedWitness(y), true, "witness direction");
    ExpectVerdict(Judge(touching, 1).UnlimitedWitness(y), false, "is not positive");
    ExpectVerdict(Judge(touching, 0).UnlimitedWitness({-1, 0.2}), false, "is not non-negative");
    ExpectVerdict(Judge(touching, 0).UnlimitedWitness({1, 1}), false, "c.y = 2 is not negative");
}

TEST(NoSolutionCertificateTest, NeedsTheOriginBetweenEntryAndExit) {
    struct Case {
        const Triangle* triangle;
        float b;
        Facet entry, exit;
        bool holds;
        const char* what;
    };
    const Case cases[] = {
        {&kAround, 1, Edge(kAround, 0, 1), Edge(kAround, 1, 2), true, "enclose the origin"},
        {&kAround, 1, Edge(kAround, 1, 2), Edge(kAround, 0, 1), false, "leaves out the origin"},
        {&kAround, -1, Edge(kAround, 0, 1), Edge(kAround, 1, 2), false, "x = 0 is feasible"},
        {&kAround, 1, Edge(kAround, 0, 2), Edge(kAround, 1, 2), false, "does not meet the entry facet"},
        {&kAround, 1, Edge(kAround, 0, 1), Edge(kAround, 0, 2), false, "does not meet the exit facet"},
        {&kInFront, 1, Edge(kInFront, 0, 1), Edge(kInFront, 1, 2), false, "leaves out the origin"},
    };
    for (const Case& c : cases) ExpectVerdict(Judge(*c.triangle, c.b).NoSolution(c.entry, c.exit), c.holds, c.what);
}

TEST(NoSolutionCertificateTest, TheOriginAsAConvexCombinationOfVertices) {
    const auto verdict = [](const Triangle& t, float b) {
        const kelvani::Certifier judge = Judge(t, b);
        return judge.OriginInRegion(kelvani::NearestPointOfRegion(judge.region(), {0, 0}));
    };
    ExpectVerdict(verdict(kAround, 1), true, "the origin is a convex combination of 3 vertices");
    ExpectVerdict(verdict(kAround, -1), false, "x = 0 is feasible");
    ExpectVerdict(verdict(kInFront, 1), false, "lies 1.");  // the vertex (1, 1.5) is 1.80 away
}
