// The solve, by both methods, judged by an independent LP solver on random problems: the same outcome,
// and the same optimal value within 1e-6 relative (the walk's single-precision answers: 1e-4), on
// every problem, flat clouds among them. A second set of large clouds (n = 100 ...
// 10^4), where single-precision walks run for thousands of passes, and three clouds of 2 * 10^5 points
// must agree as well.
//
// The problems are split into shards so that CTest can run them in parallel. Set KELVANI_DUMP_PROBLEMS
// to a folder to have every problem written there as a problem file; problems the solve gets wrong
// are always written to <build>/crosscheck-failures/.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/region/region_check.h"
#include "engine/solve/solve.h"
#include "support/held_problem.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/process_ag.h"
#include "support/lp_oracle.h"
#include "support/random_problems.h"
#include "support/oracle_problem.h"

namespace {

using kelvani::testsupport::GeneratorOptions;
using kelvani::testsupport::LpAnswer;
using kelvani::testsupport::LpProblem;
using kelvani::testsupport::LpStatus;
using kelvani::testsupport::ProblemGenerator;
using kelvani::testsupport::RandomProblem;

constexpr std::uint64_t kSeed = 20240611;
constexpr int kProblems = 320;
constexpr int kShards = 8;
// The exact solve's optimum against the judge's; the walk's single-precision answers are held to
// what single precision gives.
constexpr double kExactTolerance = 1e-6;
constexpr double kWalkTolerance = 1e-4;

using kelvani::StatusName;

// `value` is c . x for the reported x, whose entries are rounded to single precision: besides the
// relative tolerance it may miss by that rounding, half an ulp of each |c_i x_i|.
bool SameValue(double value, double truth, double rounding, kelvani::SolveMethod method) {
    const double tolerance = method == kelvani::SolveMethod::kExact ? kExactTolerance : kWalkTolerance;
    return std::fabs(value - truth) <= tolerance * std::max({std::fabs(value), std::fabs(truth), 1e-9}) + rounding;
}

std::string Saved(const RandomProblem& problem, const std::string& folder) {
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/problem-" + std::to_string(problem.index) + ".txt";
    kelvani::testsupport::WriteProblemFile(problem, path);
    return path;
}

struct Tally {
    int judged = 0;
    int agreed = 0;
    std::map<std::string, int> outcomes;      // by the oracle's status
    std::map<std::string, int> certificates;  // by what certified the solve's outcome
    std::vector<std::string> wrong;           // the solve and the oracle disagree
    std::vector<std::string> failed;          // the solve threw
};

std::string Line(const RandomProblem& problem, const std::string& verdict) {
    return problem.Describe() + ": " + verdict + " [" + Saved(problem, KELVANI_BINARY_DIR "/crosscheck-failures") + "]";
}

const char* MethodName(kelvani::SolveMethod method) {
    return method == kelvani::SolveMethod::kExact ? "exact" : "walk";
}

// Solves one problem by each of `methods` and by the judge, and records the verdicts.
void Judge(const RandomProblem& problem, std::initializer_list<kelvani::SolveMethod> methods, Tally& tally) {
    const int d = problem.dimension;
    const int n = static_cast<int>(problem.points.size());
    // As the run driver does: refuse unsound regions, then build the engine without caller weights.
    kelvani::CheckRegion(problem.kind, problem.alpha, d, n, 0, kelvani::KindWords::kStrict);
    const ProcessAg built(problem.kind, problem.alpha, d, n, problem.points, {});
    const LpAnswer truth = kelvani::testsupport::SolveByColumnGeneration(
        kelvani::testsupport::OracleProblemOf(built, problem.objective, problem.rhs));
    ++tally.outcomes[ToString(truth.status)];

    // The solve the entries run, on the numbers a problem file gives it.
    kelvani::testing::HeldProblem held{problem.kind, problem.alpha, problem.objective, problem.rhs, {}};
    for (const Point& p : problem.points) held.points.push_back(p.coordinates);
    for (const kelvani::SolveMethod method : methods) {
        ++tally.judged;
        const std::string name = MethodName(method);
        kelvani::testing::HeldSolve how;
        how.method = method;
        const kelvani::Outcome outcome = kelvani::testing::SolveHeld(held, how);
        if (outcome.ending != kelvani::Ending::kSolved) {
            tally.failed.push_back(
                Line(problem, name + ": Error: " + outcome.message + "; LP: " + ToString(truth.status)));
            continue;
        }
        const bool walks_own = outcome.certificate.rfind("the walk's", 0) == 0;
        ++tally.certificates[name + (walks_own ? ": the walk's own answer" : ": the exact answer")];
        double value = 0.0;
        double rounding = 0.0;
        for (std::size_t i = 0; i < outcome.x.size() && i < problem.objective.size(); ++i) {
            value += static_cast<double>(problem.objective[i]) * outcome.x[i];
            rounding += std::fabs(static_cast<double>(problem.objective[i]) * outcome.x[i]) * 0x1p-24;
        }
        const bool same_status = StatusName(outcome.status) == ToString(truth.status);
        if (same_status && (truth.status != LpStatus::kOptimal || SameValue(value, truth.value, rounding, method))) {
            ++tally.agreed;
            continue;
        }
        std::ostringstream verdict;
        verdict << name << ": " << StatusName(outcome.status);
        if (outcome.status == kelvani::kOptimal) verdict << " c.x = " << value;
        verdict << " (" << outcome.certificate << "), LP: " << ToString(truth.status);
        if (truth.status == LpStatus::kOptimal) verdict << " c.x = " << truth.value;
        tally.wrong.push_back(Line(problem, verdict.str()));
    }
}

std::string Listed(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

// The ray hits two clouds in five: optima are the answers with a value to compare.
GeneratorOptions Options() {
    GeneratorOptions options;
    options.hit_share = 0.4;
    options.miss_share = 0.2;
    options.behind_share = 0.2;
    return options;
}

class SolveVersusLp : public ::testing::TestWithParam<int> {};

// Large clouds by size band, each band from a generator of its own: every kind, d 2 ... 6, and clouds
// that the ray hits, misses, finds behind the origin and that contain it.
struct SizeBand {
    int min_points;
    int max_points;
    int problems;
    std::uint64_t seed;
};

constexpr SizeBand kSizeBands[] = {
    {100, 300, 24, 31},
    {300, 1000, 20, 32},
    {1000, 3000, 12, 33},
    {3000, 10000, 8, 34},
};
constexpr int kLargeShards = 8;

GeneratorOptions LargeOptions(const SizeBand& band) {
    GeneratorOptions options = Options();
    options.large_share = 1.0;
    options.min_large_points = band.min_points;
    options.max_large_points = band.max_points;
    options.grid_share = 0.1;
    options.flat_share = 0.0;  // every cloud spans the space, so every problem must be decided
    return options;
}

class SolveVersusLpOnLargeClouds : public ::testing::TestWithParam<int> {};

// The largest clouds a user is expected to hand in: n = 2 * 10^5 points in three dimensions, placed so
// that the ray enters the region. Geometrical weights (hundreds of passes, each rotation step O(n))
// take a few minutes on such a cloud and stay out of the suite.
struct HugeCloud {
    const char* kind;
    float alpha;
};

std::ostream& operator<<(std::ostream& out, const HugeCloud& cloud) { return out << cloud.kind << ' ' << cloud.alpha; }

constexpr HugeCloud kHugeClouds[] = {{"zonoid", 0.5f}, {"ECH", 0.5f}, {"ECH*", 0.5f}, {"geometrical", 0.9f}};

class SolveVersusLpOnHugeClouds : public ::testing::TestWithParam<HugeCloud> {};

}  // namespace

TEST_P(SolveVersusLp, AgreeOnRandomProblems) {
    const int shard = GetParam();
    const char* dump = std::getenv("KELVANI_DUMP_PROBLEMS");
    ProblemGenerator generator(kSeed, Options());
    Tally tally;
    for (int i = 0; i < kProblems; ++i) {
        const RandomProblem problem = generator.Next();
        if (i % kShards != shard) continue;
        if (dump) Saved(problem, dump);
        Judge(problem, {kelvani::SolveMethod::kExact, kelvani::SolveMethod::kWalk}, tally);
    }

    std::ostringstream summary;
    summary << "shard " << shard << ": " << tally.judged << " problems, " << tally.agreed << " agree, "
            << tally.wrong.size() << " disagree, " << tally.failed.size() << " errors; truth:";
    for (const auto& [status, count] : tally.outcomes) summary << ' ' << status << ' ' << count;
    summary << "; certified by:";
    for (const auto& [name, count] : tally.certificates) summary << " \"" << name << "\" " << count;
    std::cout << summary.str() << Listed(tally.failed) << '\n';

    // A wrong answer is never acceptable, and neither is an error: flat clouds are decided too.
    EXPECT_TRUE(tally.wrong.empty()) << tally.wrong.size() << " wrong:" << Listed(tally.wrong);
    EXPECT_TRUE(tally.failed.empty()) << tally.failed.size() << " errors:" << Listed(tally.failed);
}

INSTANTIATE_TEST_SUITE_P(Shards, SolveVersusLp, ::testing::Range(0, kShards));

TEST_P(SolveVersusLpOnLargeClouds, AgreeWithoutErrors) {
    const int shard = GetParam();
    Tally tally;
    int problems = 0;
    for (const SizeBand& band : kSizeBands) {
        ProblemGenerator generator(band.seed, LargeOptions(band));
        for (int i = 0; i < band.problems; ++i, ++problems) {
            const RandomProblem problem = generator.Next();
            if (problems % kLargeShards == shard) {
                Judge(problem, {kelvani::SolveMethod::kExact, kelvani::SolveMethod::kWalk}, tally);
            }
        }
    }

    std::ostringstream summary;
    summary << "large shard " << shard << ": " << tally.judged << " problems, " << tally.agreed << " agree, "
            << tally.wrong.size() << " disagree, " << tally.failed.size() << " errors; certified by:";
    for (const auto& [name, count] : tally.certificates) summary << " \"" << name << "\" " << count;
    std::cout << summary.str() << Listed(tally.failed) << '\n';

    EXPECT_TRUE(tally.wrong.empty()) << tally.wrong.size() << " wrong:" << Listed(tally.wrong);
    EXPECT_TRUE(tally.failed.empty()) << tally.failed.size() << " errors:" << Listed(tally.failed);
}

// The prefix Large gives these the CTest label "large".
INSTANTIATE_TEST_SUITE_P(Large, SolveVersusLpOnLargeClouds, ::testing::Range(0, kLargeShards));

TEST_P(SolveVersusLpOnHugeClouds, Agree) {
    GeneratorOptions options;
    options.min_dimension = options.max_dimension = 3;
    options.large_share = 1.0;
    options.min_large_points = options.max_large_points = 200000;
    options.grid_share = options.flat_share = 0.0;
    options.hit_share = 1.0;
    RandomProblem problem = ProblemGenerator(35, options).Next();
    problem.kind = GetParam().kind;
    problem.alpha = GetParam().alpha;

    // The walk takes minutes on such clouds; the exact solve is what a user of them runs.
    Tally tally;
    Judge(problem, {kelvani::SolveMethod::kExact}, tally);
    EXPECT_EQ(tally.agreed, 1) << Listed(tally.wrong) << Listed(tally.failed);
}

INSTANTIATE_TEST_SUITE_P(Large, SolveVersusLpOnHugeClouds, ::testing::ValuesIn(kHugeClouds));
