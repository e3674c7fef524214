#include "support/lp_oracle.h"

#include <glpk.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/random_problems.h"

namespace {

using kelvani::testsupport::LpAnswer;
using kelvani::testsupport::LpProblem;
using kelvani::testsupport::LpStatus;
using kelvani::testsupport::MaxOverRegion;
using kelvani::testsupport::SolveByColumnGeneration;
using kelvani::testsupport::SolveByRay;
using kelvani::testsupport::ToString;

using Cloud = std::vector<std::vector<double>>;

// Kind "manual": weights (0, ..., 0, 1), the region is the convex hull.
LpProblem Hull(const Cloud& points, double b) {
    LpProblem problem;
    problem.dimension = static_cast<int>(points[0].size());
    problem.objective.assign(points[0].size(), 1.0);
    problem.rhs = b;
    problem.points = points;
    problem.weights.assign(points.size(), 0.0);
    problem.weights.back() = 1.0;
    return problem;
}

// An optimal x is feasible and attains the value.
void ExpectOptimalX(const LpProblem& problem, const LpAnswer& answer) {
    std::vector<double> negated = answer.x;
    for (double& v : negated) v = -v;
    const double lowest = -MaxOverRegion(problem, negated).value;
    EXPECT_GE(lowest, problem.rhs - 1e-7 * (1 + std::fabs(problem.rhs)));
    double value = 0.0;
    for (std::size_t i = 0; i < answer.x.size(); ++i) value += problem.objective[i] * answer.x[i];
    EXPECT_NEAR(value, answer.value, 1e-7 * (1 + std::fabs(answer.value)));
}

struct HandMadeCase {
    const char* name;
    Cloud points;
    double b;
    LpStatus status;
    double value;
    std::vector<double> x;  // the unique optimum, when there is one
};

class HandMadeProblems : public ::testing::TestWithParam<HandMadeCase> {};

const Cloud kInFront = {{1, 1.5}, {3, 1}, {2.5, 3.2}};
const Cloud kInFrontAgain = {{1.5, 1}, {1, 3}, {3.2, 2.5}};
const Cloud kBeside = {{0.3, -0.8}, {3.3, 1.2}, {0.5, -2.8}};
const Cloud kBehind = {{-3, -2}, {-1.5, -3.6}, {-2, -1.2}};
const Cloud kAround = {{-2, -1}, {2, -1}, {0, 3}};

}  // namespace

TEST_P(HandMadeProblems, HaveTheirKnownOutcome) {
    const HandMadeCase& c = GetParam();
    const LpProblem problem = Hull(c.points, c.b);
    const LpAnswer answer = SolveByColumnGeneration(problem);
    const LpAnswer ray = SolveByRay(problem);
    ASSERT_EQ(ToString(answer.status), ToString(c.status));
    ASSERT_EQ(ToString(ray.status), ToString(c.status)) << "the ray's formulation";
    if (c.status != LpStatus::kOptimal) return;
    EXPECT_NEAR(answer.value, c.value, 1e-9);
    EXPECT_NEAR(ray.value, c.value, 1e-9) << "the ray's formulation";
    ExpectOptimalX(problem, answer);
    for (std::size_t i = 0; i < c.x.size(); ++i) EXPECT_NEAR(answer.x[i], c.x[i], 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Triangles, HandMadeProblems,
    ::testing::Values(HandMadeCase{"entry", kInFront, 1, LpStatus::kOptimal, 5.0 / 7, {1.0 / 7, 4.0 / 7}},
                      HandMadeCase{"exit", kInFrontAgain, -1, LpStatus::kOptimal, -27.0 / 71, {-5.0 / 71, -22.0 / 71}},
                      HandMadeCase{"b_zero", kInFront, 0, LpStatus::kOptimal, 0, {}},
                      HandMadeCase{"beside", kBeside, 1, LpStatus::kUnlimited, 0, {}},
                      HandMadeCase{"beside_b_zero", kBeside, 0, LpStatus::kUnlimited, 0, {}},
                      HandMadeCase{"beside_b_negative", kBeside, -1, LpStatus::kUnlimited, 0, {}},
                      HandMadeCase{"behind", kBehind, 1, LpStatus::kUnlimited, 0, {}},
                      HandMadeCase{"around", kAround, 1, LpStatus::kNoSolution, 0, {}},
                      HandMadeCase{"around_b_negative", kAround, -1, LpStatus::kOptimal, -1, {-2.0 / 3, -1.0 / 3}},
                      HandMadeCase{"around_b_zero", kAround, 0, LpStatus::kOptimal, 0, {}}),
    [](const ::testing::TestParamInfo<HandMadeCase>& info) { return info.param.name; });

TEST(LpOracleTest, OriginOnTheBoundaryWithTheConeMissed) {
    // The origin is a vertex of the triangle and c points out of the triangle's cone: for b > 0 no x
    // satisfies a . x >= b at a = 0; for b <= 0, y = (1, -2) has c . y < 0 and a . y >= 0 on the region.
    const Cloud corner = {{0, 0}, {1, 2}, {2, 1}};
    LpProblem problem = Hull(corner, 1);
    problem.objective = {-1, 1};
    EXPECT_EQ(ToString(SolveByColumnGeneration(problem).status), "no solution");
    problem.rhs = -1;
    EXPECT_EQ(ToString(SolveByColumnGeneration(problem).status), "unlimited");
}

namespace {

// The zonoid region of level alpha in closed form: {sum_j lambda_j x_j : sum lambda = 1, 0 <= lambda_j <=
// 1 / (n alpha)}. Dualising the inner minimum over lambda turns the problem into one compact LP:
//     min c . x  s.t.  mu - cap * sum_j nu_j >= b,  x_j . x - mu + nu_j >= 0,  nu >= 0,
// with x and mu free.
LpStatus ZonoidDirect(const LpProblem& problem, double cap, double& value) {
    const int d = problem.dimension;
    const int n = static_cast<int>(problem.points.size());
    glp_prob* lp = glp_create_prob();
    glp_set_obj_dir(lp, GLP_MIN);
    glp_add_cols(lp, d + 1 + n);  // x (1 ... d), mu (d + 1), nu (d + 2 ... d + 1 + n)
    for (int i = 1; i <= d + 1; ++i) glp_set_col_bnds(lp, i, GLP_FR, 0, 0);
    for (int j = 1; j <= n; ++j) glp_set_col_bnds(lp, d + 1 + j, GLP_LO, 0, 0);
    for (int i = 1; i <= d; ++i) glp_set_obj_coef(lp, i, problem.objective[static_cast<std::size_t>(i - 1)]);
    glp_add_rows(lp, 1 + n);
    std::vector<int> index(static_cast<std::size_t>(d + n + 2));
    std::vector<double> entry(index.size());
    index[1] = d + 1;
    entry[1] = 1;
    for (int j = 1; j <= n; ++j) {
        index[static_cast<std::size_t>(j + 1)] = d + 1 + j;
        entry[static_cast<std::size_t>(j + 1)] = -cap;
    }
    glp_set_mat_row(lp, 1, n + 1, index.data(), entry.data());
    glp_set_row_bnds(lp, 1, GLP_LO, problem.rhs, 0);
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= d; ++i) {
            index[static_cast<std::size_t>(i)] = i;
            entry[static_cast<std::size_t>(i)] =
                problem.points[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)];
        }
        index[static_cast<std::size_t>(d + 1)] = d + 1;
        entry[static_cast<std::size_t>(d + 1)] = -1;
        index[static_cast<std::size_t>(d + 2)] = d + 1 + j;
        entry[static_cast<std::size_t>(d + 2)] = 1;
        glp_set_mat_row(lp, 1 + j, d + 2, index.data(), entry.data());
        glp_set_row_bnds(lp, 1 + j, GLP_LO, 0, 0);
    }
    glp_smcp parameters;
    glp_init_smcp(&parameters);
    parameters.msg_lev = GLP_MSG_OFF;
    EXPECT_EQ(glp_simplex(lp, &parameters), 0);
    const int status = glp_get_status(lp);
    value = glp_get_obj_val(lp);
    glp_delete_prob(lp);
    if (status == GLP_OPT) return LpStatus::kOptimal;
    if (status == GLP_UNBND) return LpStatus::kUnlimited;
    EXPECT_EQ(status, GLP_NOFEAS);
    return LpStatus::kNoSolution;
}

}  // namespace

TEST(LpOracleTest, AgreesWithTheClosedFormOfZonoidRegions) {
    // Generated clouds of every placement and shape, with zonoid weights of a random level; alpha = 1/n
    // gives the weights (0, ..., 0, 1), the convex hull.
    kelvani::testsupport::ProblemGenerator generator(20240611);
    std::mt19937 random(5);
    int seen[3] = {0, 0, 0};
    for (int trial = 0; trial < 150; ++trial) {
        const kelvani::testsupport::RandomProblem generated = generator.Next();
        LpProblem problem;
        problem.dimension = generated.dimension;
        problem.objective.assign(generated.objective.begin(), generated.objective.end());
        problem.rhs = generated.rhs;
        for (const Point& p : generated.points) problem.points.emplace_back(p.coordinates.begin(), p.coordinates.end());

        const int n = static_cast<int>(problem.points.size());
        const double alpha = trial % 5 == 0 ? 1.0 / n : 0.05 + 0.85 * (random() / 4294967296.0);
        // Zonoid weights: the last floor(n alpha) positions get 1/(n alpha), the one before the rest.
        const double cap = 1.0 / (n * alpha);
        const int full = static_cast<int>(std::floor(n * alpha + 1e-12));
        problem.weights.assign(static_cast<std::size_t>(n), 0.0);
        for (int i = n - full; i < n; ++i) problem.weights[static_cast<std::size_t>(i)] = cap;
        if (full < n) problem.weights[static_cast<std::size_t>(n - full - 1)] = 1.0 - full * cap;

        double direct_value = 0.0;
        const LpStatus direct = ZonoidDirect(problem, cap, direct_value);
        const LpAnswer answer = SolveByColumnGeneration(problem);
        const LpAnswer ray = SolveByRay(problem);
        ASSERT_EQ(ToString(answer.status), ToString(direct)) << generated.Describe();
        ASSERT_EQ(ToString(ray.status), ToString(direct)) << "the ray's formulation: " << generated.Describe();
        ++seen[static_cast<int>(direct)];
        if (direct != LpStatus::kOptimal) continue;
        EXPECT_NEAR(answer.value, direct_value, 1e-7 * (1 + std::fabs(direct_value))) << generated.Describe();
        EXPECT_NEAR(ray.value, direct_value, 1e-7 * (1 + std::fabs(direct_value))) << generated.Describe();
        ExpectOptimalX(problem, answer);
    }
    // The trials cover every outcome.
    EXPECT_GE(seen[0], 20);
    EXPECT_GE(seen[1], 20);
    EXPECT_GE(seen[2], 10);
}

TEST(LpOracleTest, ConvergesOnRegionsOfManyDistinctWeights) {
    // Geometric weights 0.9^k over a few hundred points: pricing keeps offering a vertex whose reduced
    // cost GLPK already counts as zero. The oracle must see that the master holds it and stop, with an
    // optimum that is feasible and attained, instead of adding it round after round.
    kelvani::testsupport::GeneratorOptions options;
    options.large_share = 1.0;
    options.grid_share = 0.0;
    options.flat_share = 0.0;
    kelvani::testsupport::ProblemGenerator generator(77, options);
    int optimal = 0;
    for (int trial = 0; trial < 12; ++trial) {
        const kelvani::testsupport::RandomProblem generated = generator.Next();
        LpProblem problem;
        problem.dimension = generated.dimension;
        problem.objective.assign(generated.objective.begin(), generated.objective.end());
        problem.rhs = 1.0;
        for (const Point& p : generated.points) problem.points.emplace_back(p.coordinates.begin(), p.coordinates.end());
        const std::size_t n = problem.points.size();
        problem.weights.assign(n, 0.0);
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) sum += problem.weights[i] = std::pow(0.9, static_cast<double>(n - 1 - i));
        for (double& w : problem.weights) w /= sum;

        const LpAnswer answer = SolveByColumnGeneration(problem);
        EXPECT_LT(answer.vertices, 500) << generated.Describe();
        if (answer.status != LpStatus::kOptimal) continue;
        ++optimal;
        ExpectOptimalX(problem, answer);
    }
    EXPECT_GE(optimal, 2);
}
