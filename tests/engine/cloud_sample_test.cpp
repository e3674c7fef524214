// The sample the exact solve asks first: its weights, the cloud's gathered stretch by stretch of the
// ranks, and whole solves of clouds large enough to be sampled, judged by the independent LP solver.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/region/cloud_sample.h"
#include "engine/region/engine_region.h"
#include "engine/region/exact_weights.h"
#include "engine/solve/solve.h"
#include "support/lp_oracle.h"
#include "support/oracle_problem.h"
#include "support/random_problems.h"

namespace {

using kelvani::GatheredWeights;

// Rank weights, largest first and the zeros dropped, as the oracle holds them.
std::vector<double> RankWeights(std::vector<double> ascending) {
    std::vector<double> ranks(ascending.rbegin(), ascending.rend());
    while (!ranks.empty() && ranks.back() == 0.0) ranks.pop_back();
    return ranks;
}

// The zonoid's weights of 1000 points at alpha = 0.3 (1/300 on the top 300 ranks) gathered into 100
// stretches of 10 ranks are the zonoid's of 100 points: 1/30 on the top 30.
TEST(GatheredWeights, OfAZonoidAreTheSamplesZonoid) {
    const std::vector<double> gathered = GatheredWeights(RankWeights(kelvani::ExactWeights("zonoid", 0.3, 1000, {})), 1000, 100);
    ASSERT_EQ(gathered.size(), 100u);
    for (std::size_t i = 0; i < 70; ++i) EXPECT_EQ(gathered[i], 0.0) << i;
    for (std::size_t i = 70; i < 100; ++i) EXPECT_NEAR(gathered[i], 1.0 / 30.0, 1e-15) << i;
}

// Every kind, into stretches that do not divide the ranks (a rank split on each edge), into one, and
// into as many as there are ranks: ascending, never negative, summing to 1; each stretch holds what
// the ranks it covers hold (worked out here by the overlap of every rank with every stretch); and as
// many stretches as ranks give the weights back.
TEST(GatheredWeights, KeepEveryKindsWeightInItsStretch) {
    const int n = 1001;
    for (const auto& [kind, alpha] : std::vector<std::pair<std::string, double>>{
             {"zonoid", 0.37}, {"ECH", 0.1}, {"ECH*", 0.5}, {"geometrical", 0.9}}) {
        const std::vector<double> ascending = kelvani::ExactWeights(kind, alpha, n, {});
        const std::vector<double> ranks = RankWeights(ascending);
        for (const std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{n}}) {
            SCOPED_TRACE(kind + ", " + std::to_string(size) + " stretches");
            const std::vector<double> gathered = GatheredWeights(ranks, n, size);
            ASSERT_EQ(gathered.size(), size);
            double total = 0.0;
            for (std::size_t i = 0; i < size; ++i) {
                EXPECT_GE(gathered[i], 0.0);
                if (i > 0) EXPECT_LE(gathered[i - 1], gathered[i]);
                total += gathered[i];
                const double width = static_cast<double>(n) / static_cast<double>(size);
                long double expected = 0.0L;
                for (int p = 0; p < n; ++p) {
                    const double overlap = std::min<double>(p + 1, (i + 1) * width) - std::max<double>(p, i * width);
                    if (overlap > 0.0) expected += static_cast<long double>(ascending[static_cast<std::size_t>(p)]) * overlap;
                }
                EXPECT_NEAR(gathered[i], static_cast<double>(expected), 1e-14) << "stretch " << i;
            }
            EXPECT_NEAR(total, 1.0, 1e-12);
            if (size == static_cast<std::size_t>(n)) EXPECT_EQ(gathered, ascending);
        }
    }
}

// Clouds large enough to be solved on a sample first, every kind and placement: the outcome and the
// optimal value are the judge's, and the solve did ask its sample.
TEST(SampledSolve, FinishesOnTheWholeCloudWithTheJudgesAnswer) {
    using kelvani::testsupport::LpStatus;
    using kelvani::testsupport::Placement;
    kelvani::testsupport::GeneratorOptions options;
    options.min_dimension = options.max_dimension = 3;
    options.large_share = 1.0;
    options.min_large_points = options.max_large_points = 40000;
    options.grid_share = options.flat_share = 0.0;
    for (const auto& [placement, share] : std::vector<std::pair<const char*, double*>>{
             {"hit", &options.hit_share}, {"miss", &options.miss_share}, {"around", nullptr}}) {
        options.hit_share = options.miss_share = options.behind_share = 0.0;
        if (share != nullptr) *share = 1.0;
        kelvani::testsupport::RandomProblem random = kelvani::testsupport::ProblemGenerator(31, options).Next();
        random.rhs = 1.0f;
        for (const auto& [kind, alpha] : std::vector<std::pair<std::string, float>>{
                 {"zonoid", 0.4f}, {"ECH", 0.2f}, {"ECH*", 0.5f}, {"geometrical", 0.9f}}) {
            SCOPED_TRACE(kind + std::string(", ") + placement);
            random.kind = kind;
            random.alpha = alpha;
            const int n = static_cast<int>(random.points.size());
            std::vector<double> points;
            for (const Point& p : random.points) points.insert(points.end(), p.coordinates.begin(), p.coordinates.end());
            kelvani::SolveLimits unlimited;
            kelvani::EngineRegion region =
                kelvani::RegionOf(3, points.data(), kelvani::ExactWeights(kind, alpha, n, {}), unlimited);
            const std::vector<double> c(random.objective.begin(), random.objective.end());
            const kelvani::SolveOutcome outcome = kelvani::SolveOnRegion(region, c, random.rhs, unlimited);
            EXPECT_GT(outcome.sample_calls, 0);
            EXPECT_EQ(outcome.oracle_calls, region.oracle.calls());

            const ProcessAg engine(kind, alpha, 3, n, random.points, {});
            const kelvani::testsupport::LpAnswer truth = kelvani::testsupport::SolveByColumnGeneration(
                kelvani::testsupport::OracleProblemOf(engine, random.objective, random.rhs));
            const kelvani::SolveStatus expected = truth.status == LpStatus::kOptimal     ? kelvani::kOptimal
                                                  : truth.status == LpStatus::kUnlimited ? kelvani::kUnlimited
                                                                                         : kelvani::kNoSolution;
            ASSERT_EQ(outcome.status, expected) << outcome.certificate;
            if (expected == kelvani::kOptimal) {
                double value = 0.0;
                for (std::size_t i = 0; i < c.size(); ++i) value += c[i] * outcome.x[i];
                EXPECT_NEAR(value, truth.value, 1e-6 * std::fabs(truth.value));
            }
        }
    }
}

}  // namespace
