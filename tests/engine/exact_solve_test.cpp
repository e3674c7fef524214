// The exact solve on the problems that defeat a solver whose tolerances do not follow the problem's
// scale: tiny objectives, subnormal data, columns of very different magnitude, flat clouds, and whole
// problems scaled far up or down. Each is solved through the in-memory entry and judged by the
// independent LP solver (on a rescaled copy where the raw problem would strain it).
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/region/region_check.h"
#include "engine/common/solve_error.h"
#include "legacy/solution_list.h"
#include "kelvani/legacy/error.h"
#include "kelvani/kelvani.h"
#include "kelvani/legacy/process_ag.h"
#include "support/lp_oracle.h"
#include "support/memory_problem.h"
#include "support/oracle_problem.h"
#include "support/random_problems.h"

namespace {

using kelvani::testing::MemoryTestProblem;
using kelvani::testsupport::LpAnswer;
using kelvani::testsupport::KelvaniStatusOf;
using kelvani::testsupport::LpStatus;

struct Solved {
    int status = KELVANI_ERROR;
    std::vector<double> x;
    std::string error;
    std::string certificate;
};

Solved SolveInMemory(const MemoryTestProblem& problem, int threads = 0) {
    const kelvani_problem view = problem.View();
    kelvani_options options{};
    options.threads = threads;
    kelvani_result result;
    Solved solved;
    solved.status = kelvani_solve(&view, &options, &result);
    if (result.x != nullptr) solved.x.assign(result.x, result.x + result.dimension);
    solved.error = result.error;
    solved.certificate = result.certificate;
    kelvani_result_free(&result);
    return solved;
}

// The judge's answer on the problem with every coordinate of the points and of the objective
// multiplied by `column_scales`: the decision x is divided by them, and every value a . x and c . x
// stays as it is.
LpAnswer Judged(const MemoryTestProblem& problem, const std::vector<double>& column_scales = {}) {
    const int d = static_cast<int>(problem.objective.size());
    const int n = problem.point_count();
    std::vector<Point> points;
    for (int j = 0; j < n; ++j) {
        Point p(d);
        for (int i = 0; i < d; ++i) p.coordinates[i] = problem.points[static_cast<std::size_t>(j * d + i)];
        points.push_back(p);
    }
    const ProcessAg engine(problem.kind, problem.alpha, d, n, points, {});
    kelvani::testsupport::LpProblem lp = kelvani::testsupport::OracleProblemOf(
        engine, std::vector<float>(problem.objective.begin(), problem.objective.end()), static_cast<float>(problem.rhs));
    for (std::size_t i = 0; i < column_scales.size(); ++i) {
        lp.objective[i] *= column_scales[i];
        for (std::vector<double>& point : lp.points) point[i] *= column_scales[i];
    }
    return kelvani::testsupport::SolveByColumnGeneration(lp);
}

double Value(const MemoryTestProblem& problem, const std::vector<double>& x) {
    double value = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) value += problem.objective[i] * x[i];
    return value;
}

// The solve agrees with the judge: the same outcome, and the same optimal value within 1e-6.
void ExpectAgrees(const MemoryTestProblem& problem, const LpAnswer& truth, const std::string& name) {
    const Solved solved = SolveInMemory(problem);
    ASSERT_EQ(solved.status, KelvaniStatusOf(truth.status)) << name << ": " << solved.error << solved.certificate;
    if (solved.status == KELVANI_OPTIMAL) {
        EXPECT_NEAR(Value(problem, solved.x), truth.value, 1e-6 * std::fabs(truth.value)) << name;
    }
}


}  // namespace

// c of order 1e-9 on a cloud of order 1: the optimum c . x is of order 1e-9 and must not be mistaken
// for zero, nor the ray for one that misses.
TEST(ExactSolve, TinyObjectiveHasItsOptimum) {
    MemoryTestProblem problem;
    problem.objective = {1e-9f, 5e-10f, 2.5e-10f};
    problem.rhs = 1;
    problem.kind = "zonoid";
    problem.alpha = 0.5f;
    // The corners of a cube around (4, 2, 1), which the ray along c passes through.
    for (const float dx : {-0.5f, 0.5f}) {
        for (const float dy : {-0.5f, 0.5f}) {
            for (const float dz : {-0.5f, 0.5f}) problem.points.insert(problem.points.end(), {4 + dx, 2 + dy, 1 + dz});
        }
    }
    const LpAnswer truth = Judged(problem);
    ASSERT_EQ(truth.status, LpStatus::kOptimal);
    ASSERT_LT(truth.value, 1e-8);
    ExpectAgrees(problem, truth, "tiny objective");
}

// Five points near 1e-41 (below single precision's normal range), all positive: the ray enters the
// region and the optimum exists, with entries near 1e41. In double precision the in-memory entry solves
// it exactly as the unit cloud scaled; the file entry's report, in single precision, could not hold
// such an x, and says so rather than writing inf. With b = 1e-10, x near 1e31 fits single precision.
TEST(ExactSolve, OptimumBeyondSinglePrecisionIsSolvedInDoubleAndAClearErrorInSingle) {
    MemoryTestProblem unit;
    unit.objective = {1, 1};
    unit.rhs = 1;
    unit.kind = "zonoid";
    unit.alpha = 0.5;
    unit.points = {2.0, 1.0, 1.0, 2.0, 3.0, 3.0, 2.5, 1.5, 1.5, 2.5};
    const Solved reference = SolveInMemory(unit);
    ASSERT_EQ(reference.status, KELVANI_OPTIMAL) << reference.error;

    for (const double b : {1.0, 1e-10}) {
        SCOPED_TRACE("b = " + std::to_string(b));
        MemoryTestProblem problem = unit;
        for (double& p : problem.points) p *= 1e-41;
        problem.rhs = b;
        const Solved solved = SolveInMemory(problem);
        ASSERT_EQ(solved.status, KELVANI_OPTIMAL) << solved.error;
        // Data 1e41 times smaller and b smaller by b: c . x is 1e41 b times larger.
        EXPECT_NEAR(Value(problem, solved.x) / Value(unit, reference.x), 1e41 * b, 1e41 * b * 1e-12);
        kelvani::Outcome optimum;
        optimum.x = solved.x;
        if (b == 1.0) {
            try {
                kelvani::SolutionList(optimum, 2);
                ADD_FAILURE() << "an x near 1e41 was rounded to single precision";
            } catch (const kelvani::SolveError& error) {
                EXPECT_NE(std::string(error.what()).find("beyond the range of single precision"), std::string::npos)
                    << error.what();
            }
        } else {
            EXPECT_EQ(kelvani::SolutionList(optimum, 2).size(), 2u);
        }
    }
    // Beyond double precision too (data 1e-300 times the unit cloud, b = 1e300: x near 1e600), the
    // in-memory entry says so.
    MemoryTestProblem beyond = unit;
    for (double& p : beyond.points) p *= 1e-300;
    beyond.rhs = 1e300;
    const Solved refused = SolveInMemory(beyond);
    EXPECT_EQ(refused.status, KELVANI_ERROR);
    EXPECT_NE(refused.error.find("beyond the range of double precision"), std::string::npos) << refused.error;
}

// Columns whose magnitudes differ by up to 1e8: the solve scales them internally; the judge solves a
// copy with the columns brought to one magnitude.
TEST(ExactSolve, ColumnsOfVeryDifferentMagnitude) {
    kelvani::testsupport::GeneratorOptions options;
    options.grid_share = 0.0;
    options.flat_share = 0.0;
    options.min_dimension = 3;
    options.max_dimension = 5;
    kelvani::testsupport::ProblemGenerator generator(77, options);
    const std::vector<double> magnitudes = {1.0, 1e4, 1e-4, 1e8, 1e-8};
    for (int k = 0; k < 24; ++k) {
        MemoryTestProblem problem = kelvani::testing::MemoryProblemOf(generator.Next());
        const std::size_t d = problem.objective.size();
        std::vector<double> balancing(d);
        for (std::size_t i = 0; i < d; ++i) {
            const double m = magnitudes[(i + static_cast<std::size_t>(k)) % magnitudes.size()];
            for (std::size_t j = i; j < problem.points.size(); j += d) problem.points[j] *= m;
            problem.objective[i] *= m;
            balancing[i] = 1.0 / m;
        }
        ExpectAgrees(problem, Judged(problem, balancing), "problem " + std::to_string(k));
    }
}

// Clouds that span only part of the space (collinear, coplanar in 6-D) are decided like any other.
TEST(ExactSolve, FlatCloudsAreDecided) {
    std::mt19937_64 bits(5);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    const char* kinds[] = {"zonoid", "ECH", "ECH*", "geometrical", "manual"};
    const float alphas[] = {0.4f, 0.3f, 0.5f, 0.8f, 0.5f};
    for (int spanned : {1, 2}) {
        for (int k = 0; k < 5; ++k) {
            for (const double shift : {0.0, 3.0}) {
                MemoryTestProblem problem;
                problem.kind = kinds[k];
                problem.alpha = alphas[k];
                problem.rhs = 1;
                for (int i = 0; i < 6; ++i) problem.objective.push_back(static_cast<float>(uniform(bits) + shift));
                // Points a + sum_s t_s e_s on a spanned-dimensional flat through a.
                std::vector<std::vector<double>> basis(static_cast<std::size_t>(spanned), std::vector<double>(6));
                for (auto& e : basis) for (double& v : e) v = uniform(bits);
                for (int j = 0; j < 30; ++j) {
                    for (int i = 0; i < 6; ++i) {
                        double coordinate = shift;
                        for (const auto& e : basis) coordinate += uniform(bits) * e[static_cast<std::size_t>(i)];
                        problem.points.push_back(static_cast<float>(coordinate));
                    }
                }
                ExpectAgrees(problem, Judged(problem), std::string(kinds[k]) + " on a " + std::to_string(spanned) + "-flat");
            }
        }
    }
}

// Every kind, and every outcome, scaled by 1e-30, 1e30, 1e-200 and 1e200 (far beyond single precision)
// in the data, the objective and the right-hand side separately: the same outcome, and c . x scaled as the scalings say.
TEST(ExactSolve, OutcomeDoesNotDependOnTheProblemsScale) {
    kelvani::testsupport::GeneratorOptions options;
    options.grid_share = 0.0;
    options.flat_share = 0.0;
    kelvani::testsupport::ProblemGenerator generator(91, options);
    for (int k = 0; k < 24; ++k) {
        const MemoryTestProblem problem = kelvani::testing::MemoryProblemOf(generator.Next());
        const Solved reference = SolveInMemory(problem);
        ASSERT_NE(reference.status, KELVANI_ERROR) << reference.error;
        for (const double factor : {1e-30, 1e30, 1e-200, 1e200}) {
            for (const char* part : {"data", "c", "b"}) {
                MemoryTestProblem scaled = problem;
                double value_factor = factor;
                if (part == std::string("data")) {
                    for (double& p : scaled.points) p *= factor;
                    value_factor = 1.0 / factor;
                } else if (part == std::string("c")) {
                    for (double& c : scaled.objective) c *= factor;
                } else {
                    scaled.rhs *= factor;
                }
                const Solved solved = SolveInMemory(scaled);
                SCOPED_TRACE("problem " + std::to_string(k) + ", " + part + " times " + std::to_string(factor));
                ASSERT_EQ(solved.status, reference.status) << solved.error;
                if (solved.status == KELVANI_OPTIMAL && problem.rhs != 0.0) {
                    const double expected = Value(problem, reference.x) * value_factor;
                    EXPECT_NEAR(Value(scaled, solved.x), expected, 1e-5 * std::fabs(expected));
                }
            }
        }
    }
}

// A cloud large enough for the oracle to work side by side gives the same x, bit for bit, on one
// thread and on all.
TEST(ExactSolve, SameAnswerForEveryThreadCount) {
    kelvani::testsupport::GeneratorOptions options;
    options.min_dimension = options.max_dimension = 3;
    options.large_share = 1.0;
    options.min_large_points = options.max_large_points = 120000;
    options.grid_share = options.flat_share = 0.0;
    options.hit_share = 1.0;
    kelvani::testsupport::RandomProblem random = kelvani::testsupport::ProblemGenerator(12, options).Next();
    for (const char* kind : {"zonoid", "ECH", "geometrical"}) {
        random.kind = kind;
        random.alpha = 0.3f;
        const MemoryTestProblem problem = kelvani::testing::MemoryProblemOf(random);
        const Solved one = SolveInMemory(problem, 1);
        const Solved all = SolveInMemory(problem, 0);
        ASSERT_EQ(one.status, KELVANI_OPTIMAL) << one.error;
        EXPECT_EQ(one.x, all.x) << kind;
        EXPECT_EQ(one.certificate, all.certificate) << kind;
    }
}

// A master of many rows: its inverse is updated pivot after pivot and factorised afresh once the
// pivots outnumber its rows. Clouds of 200 points in 12 and 40 dimensions, every outcome.
TEST(ExactSolve, ManyDimensions) {
    std::mt19937_64 bits(17);
    std::normal_distribution<double> normal;
    for (const int d : {12, 40}) {
        for (const double shift : {0.0, 4.0, -4.0}) {
            MemoryTestProblem problem;
            problem.kind = "ECH";
            problem.alpha = 0.2;
            problem.rhs = 1;
            for (int i = 0; i < d; ++i) problem.objective.push_back(static_cast<float>(1.0 + 0.1 * normal(bits)));
            for (int j = 0; j < 200; ++j) {
                for (int i = 0; i < d; ++i) problem.points.push_back(static_cast<float>(normal(bits) + shift / std::sqrt(d)));
            }
            ExpectAgrees(problem, Judged(problem), "d = " + std::to_string(d) + ", shift " + std::to_string(shift));
        }
    }
}
