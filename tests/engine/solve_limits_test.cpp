// The limits of a solve: what stops it, with which reason and message; the exact solve asking between
// its oracle calls and the walk between its passes; the progress it reports on the way.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/walk/facet_search.h"
#include "engine/region/engine_region.h"
#include "engine/region/exact_weights.h"
#include "engine/solve/solve.h"
#include "engine/common/solve_limits.h"
#include "kelvani/legacy/process_ag.h"
#include "support/cube_cloud.h"
#include "support/held_problem.h"

namespace {

using kelvani::LimitSettings;
using kelvani::SolveLimits;
using kelvani::SolveProgress;
using kelvani::SolveStopped;
using kelvani::StopReason;

// What stops `run`, with its message; fails the test when nothing does.
SolveStopped StopOf(const std::function<void()>& run) {
    // Only SolveStopped is caught, so any other exception passes through to the test framework.
    // The stop is returned by value and so outlives the handler.
    try {
        run();
    } catch (const SolveStopped& stop) {
        return stop;
    }
    ADD_FAILURE() << "nothing stopped the solve";
    // ADD_FAILURE does not leave the function, so a value must still be returned. A caller that
    // expects kCancelled would accept this one, but the failure recorded above fails the test all
    // the same.
    return SolveStopped(StopReason::kCancelled, "");
}

// Comparing from position 0 cannot throw, and a text shorter than `head` compares unequal, so it
// gives false.
bool StartsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

TEST(SolveLimits, WithoutLimitsNothingStops) {
    SolveLimits limits;
    for (int i = 0; i < 1000; ++i) limits.Step(1.0, 2.0);
    // Poll asks for a stop without counting a step, so the count below stays at the 1000 steps of
    // the loop.
    limits.Poll();
    limits.Claim(std::numeric_limits<std::size_t>::max(), "everything");
    EXPECT_EQ(limits.iterations(), 1000);
}

// One row of the suite. `message_start` holds only the fixed head of the message; the test looks
// for "after " separately, anywhere in the text.
struct StopCase {
    const char* name;
    LimitSettings settings;
    StopReason reason;
    const char* message_start;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopsTheSolve : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopsTheSolve, AtTheStepWithItsReasonAndMessage) {
    SolveLimits limits(GetParam().settings);
    // Ten steps are more than either case needs. The cancelling case asks once a step and stops at
    // its third, which is why the count below may be at most 3.
    const SolveStopped stop = StopOf([&] {
        for (int i = 0; i < 10; ++i) limits.Step();
    });
    EXPECT_EQ(stop.reason(), GetParam().reason);
    EXPECT_TRUE(StartsWith(stop.what(), GetParam().message_start)) << stop.what();
    EXPECT_NE(std::string(stop.what()).find("after "), std::string::npos) << stop.what();
    EXPECT_LE(limits.iterations(), 3);
}

LimitSettings TimeLimit(double seconds) {
    LimitSettings settings;
    settings.time_limit_seconds = seconds;
    return settings;
}

// The count sits behind a shared pointer because the settings and their std::function get copied,
// and all copies must advance one count. It is never reset: a second test run on the same StopCase
// would go on from the old count and stop at its first step. From the `call`-th call on, each
// answer is true.
LimitSettings CancelAtCall(int call) {
    LimitSettings settings;
    auto calls = std::make_shared<int>(0);
    settings.cancel = [calls, call] { return ++*calls >= call; };
    return settings;
}

// Cancels once the solve has reported `step` steps: the solve also asks between the steps (inside its
// passes and factorisations), so the call that stops it is not the step-th.
LimitSettings CancelAtStep(int step) {
    LimitSettings settings;
    auto steps = std::make_shared<int>(0);
    // This takes the progress slot, so a caller who wants its own reports must wrap this function,
    // as SolveExactly does, and not replace it. It also relies on a step being reported before the
    // solve asks to stop: with `step` 1, the first report sets 1 and the next question is answered
    // with true.
    settings.progress = [steps](const SolveProgress& progress) { *steps = progress.iterations; };
    settings.cancel = [steps, step] { return *steps >= step; };
    return settings;
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, StopsTheSolve,
    ::testing::Values(StopCase{"TimeLimitPassed", TimeLimit(1e-9), StopReason::kTimeLimit, "time limit reached: "},
                      StopCase{"CallerCancels", CancelAtCall(3), StopReason::kCancelled, "cancelled: "}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST(SolveLimits, AGenerousTimeLimitLetsTheStepsRun) {
    SolveLimits limits(TimeLimit(1e6));
    for (int i = 0; i < 100; ++i) limits.Step();
    EXPECT_EQ(limits.iterations(), 100);
}

TEST(SolveLimits, ReportsEveryStepBeforeAskingToStop) {
    LimitSettings settings = CancelAtCall(4);
    std::vector<SolveProgress> seen;
    settings.progress = [&seen](const SolveProgress& progress) { seen.push_back(progress); };
    SolveLimits limits(settings);
    // The factor turns the solve's bounds into the caller's: Step(2 * i, 4 * i) is reported as i
    // and 2 * i, so the last entry, from i = 3, reads 3 and 6.
    limits.SetValueFactor(0.5);
    StopOf([&] {
        // A step without bounds, reported as NaN on both sides. It uses up the first of the four
        // calls, so the loop below is stopped at i = 3.
        limits.Step();
        for (int i = 1; i < 10; ++i) limits.Step(2.0 * i, 4.0 * i);
    });
    // An assertion that ends the test, since the lines below index `seen` without checking its
    // size.
    ASSERT_EQ(seen.size(), 4u) << "the step that is stopped is reported too";
    EXPECT_TRUE(std::isnan(seen[0].lower_bound) && std::isnan(seen[0].upper_bound)) << "no bounds known yet";
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].iterations, static_cast<int>(i) + 1);
        if (i == 0) continue;
        EXPECT_EQ(seen[i].lower_bound, static_cast<double>(i)) << "bounds in the caller's units";
        EXPECT_EQ(seen[i].upper_bound, 2.0 * static_cast<double>(i));
        EXPECT_GE(seen[i].seconds, seen[i - 1].seconds);
    }
}

TEST(SolveLimits, RefusesAClaimBeyondTheMemoryLimitWithoutCountingIt) {
    LimitSettings settings;
    settings.memory_limit_bytes = 1000;
    SolveLimits limits(settings);
    limits.Claim(600, "the first buffer");
    // 600 + 500 is beyond 1000. The refused 500 must not be added, or the claim of 400 further
    // down would not fit.
    const SolveStopped stop = StopOf([&] { limits.Claim(500, "the second buffer"); });
    EXPECT_EQ(stop.reason(), StopReason::kMemoryLimit);
    EXPECT_EQ(std::string(stop.what()),
              "out of memory: the solve needs about 500 bytes for the second buffer beyond the 600 bytes it already "
              "holds, more than its memory limit of 1000 bytes allows");
    // A first claim that does not fit says no more than what it needs; a large limit reads in MiB.
    settings.memory_limit_bytes = 3 << 20;
    EXPECT_EQ(std::string(StopOf([&] { SolveLimits(settings).Claim(5 << 20, "the text"); }).what()),
              "out of memory: the solve needs about 5.0 MiB for the text, more than its memory limit of 3.0 MiB "
              "(3145728 bytes) allows");
    // `limits` was made with 1000 bytes and keeps that limit although `settings` has since been
    // raised to 3 MiB. 600 + 400 meets it exactly and is allowed, so the limit itself is still
    // within bounds and one byte more is not.
    limits.Claim(400, "a third buffer that fits");
    EXPECT_EQ(StopOf([&] { limits.Claim(1, "one byte more"); }).reason(), StopReason::kMemoryLimit);
    // A size that would wrap around is refused, not taken for a small one.
    EXPECT_EQ(StopOf([&] { SolveLimits(settings).Claim(kelvani::BytesOf(std::size_t{1} << 62, 8), "a huge list"); }).reason(),
              StopReason::kMemoryLimit);
}

// The exact solve of a cloud across the ray.
struct ExactRun {
    kelvani::Outcome outcome;
    std::vector<SolveProgress> progress;
};

kelvani::testing::HeldProblem HeldOf(const kelvani::testsupport::RandomProblem& problem) {
    // The fields are filled by position, so a change in the order of HeldProblem's members must be
    // followed here.
    kelvani::testing::HeldProblem held{problem.kind, problem.alpha, problem.objective, problem.rhs, {}};
    for (const Point& p : problem.points) held.points.push_back(p.coordinates);
    return held;
}

ExactRun SolveExactly(float rhs, LimitSettings settings) {
    ExactRun run;
    // The capture reads the caller's progress function before the assignment replaces it, so
    // `told` is the old function and not this one. The caller's function has to go on being
    // called, because CancelAtStep counts its steps there.
    settings.progress = [&run, told = settings.progress](const SolveProgress& progress) {
        run.progress.push_back(progress);
        if (told) told(progress);
    };
    SolveLimits limits(settings);
    run.outcome = kelvani::testing::SolveHeld(HeldOf(kelvani::testing::CubeCloudProblem(400, {3, 3, 3}, rhs)), {}, limits);
    return run;
}

TEST(ExactSolveLimits, StepsOncePerOracleCallAndBoundsTheOptimum) {
    for (const float rhs : {2.0f, -2.0f}) {
        SCOPED_TRACE(rhs);
        const ExactRun run = SolveExactly(rhs, {});
        ASSERT_EQ(run.outcome.ending, kelvani::Ending::kSolved) << run.outcome.message;
        ASSERT_EQ(run.outcome.status, kelvani::kOptimal);
        ASSERT_FALSE(run.progress.empty());
        double value = 0.0;
        for (const float x : run.outcome.x) value += x;  // c = (1, 1, 1)
        bool bounded = false;
        for (const SolveProgress& progress : run.progress) {
            // Steps without known bounds are skipped, since every comparison with NaN is false and
            // would fail the checks below.
            if (std::isnan(progress.lower_bound) || std::isnan(progress.upper_bound)) continue;
            bounded = true;
            // The answer is held in single precision, so the bounds are compared with a margin
            // relative to the value.
            const double slack = 1e-6 * std::fabs(value);
            EXPECT_LE(progress.lower_bound, value + slack);
            EXPECT_GE(progress.upper_bound, value - slack);
        }
        EXPECT_TRUE(bounded) << "following the ray gives bounds";
        const SolveProgress& last = run.progress.back();
        EXPECT_NEAR(last.lower_bound, value, 1e-5 * std::fabs(value));
        EXPECT_NEAR(last.upper_bound, value, 1e-5 * std::fabs(value));
        EXPECT_EQ(run.progress.back().iterations, static_cast<int>(run.progress.size()));
        EXPECT_LT(run.progress.size(), static_cast<std::size_t>(run.outcome.oracle_calls)) << "a step per oracle call of the column generation";
        EXPECT_EQ(run.outcome.iterations, static_cast<int>(run.progress.size()));
    }
}

TEST(ExactSolveLimits, StopsBetweenOracleCalls) {
    const int full = SolveExactly(2.0f, {}).outcome.oracle_calls;
    ASSERT_GT(full, 8);
    for (const int step : {1, 5}) {
        const ExactRun run = SolveExactly(2.0f, CancelAtStep(step));
        // SolveHeld turns the stop into an ending of its outcome and does not throw, so StopOf is
        // not used here.
        EXPECT_EQ(run.outcome.ending, kelvani::Ending::kCancelled) << "cancelled at step " << step;
        // The count equals `step` exactly: the report of that step makes the next question answer
        // true, and no further step gets through.
        EXPECT_EQ(run.outcome.iterations, step);
        EXPECT_EQ(run.progress.size(), static_cast<std::size_t>(step));
        EXPECT_NE(run.outcome.message.find("cancelled"), std::string::npos) << run.outcome.message;
    }
}

// A walk across a cloud, with settings that stop it at its `pass`-th pass.
TEST(WalkLimits, StopsBetweenPassesAndTheWalkMethodLetsTheStopThrough) {
    const kelvani::testsupport::RandomProblem problem = kelvani::testing::CubeCloudProblem(200, {3, 3, 3}, 2.0f);
    // Makes a new engine for each run, so that the stopped walk does not start from what the full
    // walk left behind.
    const auto engine_of = [&] {
        return ProcessAg(problem.kind, problem.alpha, 3, static_cast<int>(problem.points.size()), problem.points, {});
    };
    Point objective(3);
    objective.coordinates = problem.objective;

    ProcessAg walked = engine_of();
    // The length of the walk without limits. It must exceed 3, or the cancellation at the third
    // call would not fall inside the walk.
    const int passes = kelvani::RunFacetSearch(walked, Point(3), objective, {}, nullptr).passes;
    ASSERT_GT(passes, 3);

    std::vector<int> stepped_at;
    LimitSettings settings = CancelAtCall(3);
    settings.progress = [&stepped_at](const SolveProgress& progress) { stepped_at.push_back(progress.iterations); };
    SolveLimits limits(settings);
    kelvani::WalkSettings walk;
    // The walk holds only a pointer, so `limits` must outlive the run.
    walk.limits = &limits;
    int recorded = 0;
    walk.record = [&recorded](const Facet&) { ++recorded; };
    ProcessAg stopped = engine_of();
    EXPECT_EQ(StopOf([&] { kelvani::RunFacetSearch(stopped, Point(3), objective, walk, nullptr); }).reason(),
              StopReason::kCancelled);
    // The third question stops the walk right after the third report, so in this walk there is one
    // question for each pass.
    EXPECT_EQ(stepped_at, (std::vector<int>{1, 2, 3}));
    // The third pass is reported but stopped before its facet is recorded, so the start facet
    // makes up the third entry.
    EXPECT_EQ(recorded, 3) << "the start facet and the two passes walked";

    // The walk method falls back to the exact solve when the walk fails, but not when it is stopped.
    SolveLimits method_limits(CancelAtCall(2));
    kelvani::testing::HeldSolve walk_method;
    walk_method.method = kelvani::SolveMethod::kWalk;
    const kelvani::Outcome outcome = kelvani::testing::SolveHeld(HeldOf(problem), walk_method, method_limits);
    EXPECT_EQ(outcome.ending, kelvani::Ending::kCancelled) << outcome.message;
}

TEST(RegionLimits, ClaimsTheRegionsBuffersBeforeMakingThem) {
    LimitSettings settings;
    // 65536 bytes for 10000 points is about 6.5 bytes a point, too little for the buffers in
    // either order of the weights.
    settings.memory_limit_bytes = 1 << 16;
    SolveLimits limits(settings);
    const std::vector<double> coordinates(3 * 10000, 1.0);
    const kelvani::RisingWeights weights = kelvani::ExactRisingWeights("zonoid", 0.5f, 10000, {});
    const SolveStopped stop = StopOf([&] { kelvani::RegionOf(3, coordinates.data(), weights, limits); });
    EXPECT_EQ(stop.reason(), StopReason::kMemoryLimit);
    // The reason alone would not show which claim was refused; the name in the message does.
    EXPECT_NE(std::string(stop.what()).find("the support oracle's buffers"), std::string::npos) << stop.what();
}

// The claim follows the order the weights take: a large ECH cloud keeps keys and records (12 bytes a
// point), not projections with a second buffer (32), so a limit of 16 bytes a point holds its region.
TEST(RegionLimits, ClaimsWhatTheOrderOfTheWeightsTakes) {
    constexpr int n = 60000;
    const std::vector<double> coordinates(3 * n, 1.0);
    const kelvani::RisingWeights weights = kelvani::ExactRisingWeights("ECH", 0.1f, n, {});
    // The first entry names the pair type and the second takes it over. At 12 bytes a point the
    // region needs about 720000 bytes: 16 a point allows 960000 and 11 only 660000, while 32 a
    // point would need 1920000 and fit neither.
    for (const auto& [limit_per_point, fits] : {std::pair<std::size_t, bool>{16, true}, {11, false}}) {
        LimitSettings settings;
        settings.memory_limit_bytes = limit_per_point * n;
        // New limits for each case, because claims add up over the life of one SolveLimits.
        SolveLimits limits(settings);
        if (fits) {
            EXPECT_NO_THROW(kelvani::RegionOf(3, coordinates.data(), weights, limits)) << limit_per_point;
        } else {
            EXPECT_EQ(StopOf([&] { kelvani::RegionOf(3, coordinates.data(), weights, limits); }).reason(),
                      StopReason::kMemoryLimit);
        }
    }
}

}  // namespace
