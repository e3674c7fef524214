// The limits through the entries: kelvani_solve's statuses and messages for a time limit, a
// cancellation and a memory limit, its progress callback, and the file entry's codes and reports for
// the same, from the options of kelvani_solve_file or the environment of SolveSLP_WMTR.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/kelvani.h"
#include "support/cube_cloud.h"
#include "support/memory_problem.h"
#include "support/random_problems.h"
#include "support/temp_folder.h"

namespace {

using kelvani::testing::MemoryTestProblem;
using kelvani::testing::TempFolder;

// A text shorter than head compares unequal, so a cut-off message fails the check and does not
// throw.
bool StartsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

// A cloud of 2000 points across the ray: many oracle calls, and passes of the walk.
MemoryTestProblem CloudProblem(float rhs = 2.0f) {
    return kelvani::testing::MemoryProblemOf(kelvani::testing::CubeCloudProblem(2000, {3, 3, 3}, rhs));
}

// Holds its own copy of a kelvani_result, so tests can look at it after the original is freed. The
// defaults describe a solve without an answer.
struct Solved {
    int status = KELVANI_ERROR;
    std::vector<float> x;
    float objective_value = NAN;
    std::string error;
};

Solved Solve(const MemoryTestProblem& problem, const kelvani_options& options) {
    const kelvani_problem view = problem.View();
    kelvani_result result;
    Solved solved;
    // The status comes back twice, as the return value and inside the result, and both must agree.
    solved.status = kelvani_solve(&view, &options, &result);
    EXPECT_EQ(solved.status, result.status);
    // A null x leaves the vector empty, which the limit tests expect of a stopped solve. The
    // copies are made before kelvani_result_free releases the result.
    if (result.x != nullptr) solved.x.assign(result.x, result.x + result.dimension);
    solved.objective_value = result.objective_value;
    solved.error = result.error;
    kelvani_result_free(&result);
    return solved;
}

// A nonzero answer stops the solve, so this one ends it at the first call.
int CancelAlways(void*) { return 1; }

// One limit or callback and the outcome expected from both methods. A limit of 0 means none.
struct LimitCase {
    const char* name;
    double time_limit_seconds;
    size_t memory_limit_bytes;
    int (*cancel)(void*);
    int status;
    const char* error_start;
    // The empty default is found in any message, so cases without a later part pass that check.
    const char* error_part = "";  // a later part of the message
    const char* walk_error_part = nullptr;  // the walk's, where it differs
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class MemoryEntryLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(MemoryEntryLimit, EndsTheSolveInItsStatusWithAMessage) {
    const LimitCase& c = GetParam();
    for (const int method : {KELVANI_METHOD_EXACT, KELVANI_METHOD_WALK}) {
        SCOPED_TRACE(method);
        kelvani_options options{};
        options.method = method;
        // The memory cases rely on this for the exact solve: the engine of the kept facets is the
        // claim that passes their limits.
        options.keep_facets = 1;
        options.time_limit_seconds = c.time_limit_seconds;
        options.memory_limit_bytes = c.memory_limit_bytes;
        options.cancel = c.cancel;
        const Solved solved = Solve(CloudProblem(), options);
        EXPECT_EQ(solved.status, c.status);
        EXPECT_TRUE(StartsWith(solved.error, c.error_start)) << solved.error;
        const char* part = method == KELVANI_METHOD_WALK && c.walk_error_part != nullptr ? c.walk_error_part : c.error_part;
        EXPECT_NE(solved.error.find(part), std::string::npos) << solved.error;
        // A stopped or rejected solve gives no partial answer, neither a point nor a value.
        EXPECT_TRUE(solved.x.empty());
        EXPECT_TRUE(std::isnan(solved.objective_value));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryEntryLimit,
    ::testing::Values(
        LimitCase{"TimeLimit", 1e-9, 0, nullptr, KELVANI_TIME_LIMIT_REACHED, "time limit reached: the solve stopped after "},
        LimitCase{"Cancelled", 0, 0, CancelAlways, KELVANI_CANCELLED, "cancelled: the caller stopped the solve after "},
        // The first claim passes the limit: the exact solve reads the caller's points in place, so its
        // first is the region's weights (2000 points, two doubles each); the walk's is its copy of the
        // points rounded to single precision (2000 points of 3 doubles).
        LimitCase{"MemoryLimitBeforeTheCopy", 0, 1000, nullptr, KELVANI_MEMORY_EXHAUSTED,
                  "out of memory: the solve needs about ",
                  "32000 bytes for the region's weights, more than its memory limit of 1000 bytes allows",
                  "48000 bytes for the solve's rounded copy of the data points, more than its memory limit"},
        // Room for the region's weights and the solve's eight vectors of d = 3 entries but not for the
        // oracle's buffers beside them; for the walk's copy of the points, not for its engine.
        LimitCase{"MemoryLimitAfterTheCopy", 0, 60000, nullptr, KELVANI_MEMORY_EXHAUSTED,
                  "out of memory: the solve needs about ",
                  " bytes for the support oracle's buffers beyond the 32192 bytes it already holds, more than its memory "
                  "limit of "
                  "60000 bytes",
                  " bytes for the walk's engine beyond the 48000 bytes it already holds, more than its memory limit of 60000 "
                  "bytes allows"},
        LimitCase{"NegativeTimeLimit", -1, 0, nullptr, KELVANI_ERROR,
                  "options.time_limit_seconds = -1 is not a number of seconds"},
        LimitCase{"TimeLimitNotANumber", NAN, 0, nullptr, KELVANI_ERROR,
                  "options.time_limit_seconds = nan is not a number of seconds"}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// More dimensions than points: 3 points of d = 200000 coordinates in [1, 2] (a plane of the data
// space, off the origin; or one point three times), c through their centre. What grows with d is
// claimed before it is made: the solve's 8 vectors of d entries (12.8 MB), the span's frame of the
// points (4.8 MB), its basis (none for one point), origin and offset direction (1.6 MB each), then the
// answer's vertices (1.6 MB each); a limit stops the solve at the first claim that passes it, and one
// above them all leaves the solve as it is.
struct WideLimitCase {
    bool one_point;
    std::size_t memory_limit_bytes;
    int status;
    const char* claim;  // what the stop names; empty for a solve
};

void PrintTo(const WideLimitCase& c, std::ostream* os) {
    *os << (c.one_point ? "one point, " : "a plane, ") << c.memory_limit_bytes << " bytes";
}

class WideMemoryLimit : public ::testing::TestWithParam<WideLimitCase> {};

TEST_P(WideMemoryLimit, StopsAtTheClaimThatPassesIt) {
    constexpr int d = 200000;
    constexpr int n = 3;
    std::vector<double> points(static_cast<std::size_t>(d) * n);
    std::mt19937_64 bits(7);
    for (double& x : points) x = 1.0 + static_cast<double>(bits() >> 11) * 0x1p-53;
    if (GetParam().one_point) std::copy(points.begin(), points.begin() + d, points.begin() + d);
    if (GetParam().one_point) std::copy(points.begin(), points.begin() + d, points.begin() + 2 * d);
    std::vector<double> c(d, 0.0);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < d; ++i) c[static_cast<std::size_t>(i)] += points[static_cast<std::size_t>(j) * d + static_cast<std::size_t>(i)] / n;
    }
    kelvani_problem problem{};
    problem.dimension = d;
    problem.objective = c.data();
    problem.rhs = 1.0;
    problem.region_kind = "zonoid";
    problem.region_param = 0.3;
    problem.point_count = n;
    problem.points = points.data();
    kelvani_options options{};
    options.memory_limit_bytes = GetParam().memory_limit_bytes;
    kelvani_result result;
    EXPECT_EQ(kelvani_solve(&problem, &options, &result), GetParam().status) << result.error;
    EXPECT_NE(std::string(result.error).find(GetParam().claim), std::string::npos) << result.error;
    if (GetParam().status == KELVANI_OPTIMAL) {
        EXPECT_GE(result.vertex_count, 1);
    }
    kelvani_result_free(&result);
}

INSTANTIATE_TEST_SUITE_P(
    Claims, WideMemoryLimit,
    ::testing::Values(WideLimitCase{false, 8000000, KELVANI_MEMORY_EXHAUSTED, "for the solve's vectors of d entries"},
                      WideLimitCase{false, 16000000, KELVANI_MEMORY_EXHAUSTED, "for the frame of the data's span"},
                      WideLimitCase{false, 22000000, KELVANI_MEMORY_EXHAUSTED, "for a basis of the data's span"},
                      WideLimitCase{false, 25000000, KELVANI_MEMORY_EXHAUSTED, "for the region vertices of the answer"},
                      WideLimitCase{false, 40000000, KELVANI_OPTIMAL, ""},
                      WideLimitCase{true, 21500000, KELVANI_MEMORY_EXHAUSTED, "for the region vertices of the answer"},
                      WideLimitCase{true, 40000000, KELVANI_OPTIMAL, ""}));

TEST(MemoryEntryLimits, GenerousLimitsChangeNothing) {
    const MemoryTestProblem problem = CloudProblem();
    for (const int method : {KELVANI_METHOD_EXACT, KELVANI_METHOD_WALK}) {
        kelvani_options unlimited{};
        unlimited.method = method;
        kelvani_options limited = unlimited;
        limited.time_limit_seconds = 1e6;
        limited.memory_limit_bytes = size_t{1} << 30;
        int calls = 0;
        // Counts its calls and answers 0 each time, as the incremented count is not below 0, so
        // the solve is asked but not stopped.
        limited.cancel = [](void* count) -> int { return ++*static_cast<int*>(count) < 0; };
        limited.user_data = &calls;
        const Solved free = Solve(problem, unlimited);
        const Solved bounded = Solve(problem, limited);
        ASSERT_EQ(free.status, KELVANI_OPTIMAL);
        EXPECT_EQ(bounded.status, KELVANI_OPTIMAL) << bounded.error;
        // The floats must be exactly equal: checking limits may not alter the arithmetic of the
        // solve.
        EXPECT_EQ(bounded.x, free.x);
        // Without this the test would pass even if the callback were never asked.
        EXPECT_GT(calls, 0);
    }
}

// Counts the steps the progress callback reports in the int that user_data points to, and cancels
// from the fifth on: the solve asks for a cancel between steps too (inside its passes and
// factorisations), so the call that stops it need not be the fifth.
void CountSteps(const kelvani_progress* progress, void* user_data) { *static_cast<int*>(user_data) = progress->iterations; }
int CancelFromTheFifthStep(void* user_data) { return *static_cast<int*>(user_data) >= 5; }

TEST(MemoryEntryLimits, CancelsAtTheCallbacksAnswerAndSaysHowFarItGot) {
    kelvani_options options{};
    int steps = 0;
    options.cancel = CancelFromTheFifthStep;
    options.progress = CountSteps;
    options.user_data = &steps;
    const Solved solved = Solve(CloudProblem(), options);
    EXPECT_EQ(solved.status, KELVANI_CANCELLED);
    EXPECT_EQ(steps, 5);
    EXPECT_NE(solved.error.find(" and 5 iterations, before an outcome was decided"), std::string::npos) << solved.error;
}

// What the progress callback collects during one solve. It reaches the callback through user_data,
// so it has to outlive the solve.
struct Watched {
    std::vector<kelvani_progress> seen;
    // Set by the test before the solve. A default id belongs to no running thread, so leaving it
    // unset would mark every call as coming from another one.
    std::thread::id thread;
    bool other_thread = false;
};

void Record(const kelvani_progress* progress, void* user_data) {
    auto& watched = *static_cast<Watched*>(user_data);
    // The struct is copied, so the list does not depend on the callback's pointer after the call
    // returns.
    watched.seen.push_back(*progress);
    if (std::this_thread::get_id() != watched.thread) watched.other_thread = true;
}

// The progress of a solve given in units far from 1, so that the problem is scaled for the solve and
// its bounds must be scaled back: c.x lies between them.
TEST(MemoryEntryLimits, ReportsProgressOnTheCallingThreadWithBoundsOnTheOptimum) {
    // The right side takes both signs and a size of 3e12, and only the points are multiplied by
    // 1e-12, so coordinates and right side differ widely in size.
    for (const float rhs : {2.0f, -2.0f, 3e12f}) {
        SCOPED_TRACE(rhs);
        MemoryTestProblem problem = kelvani::testing::MemoryProblemOf(kelvani::testing::CubeCloudProblem(30000, {3, 3, 3}, rhs));
        for (double& x : problem.points) x *= 1e-12;
        Watched watched;
        watched.thread = std::this_thread::get_id();
        kelvani_options options{};
        options.progress = Record;
        options.user_data = &watched;
        const Solved solved = Solve(problem, options);
        ASSERT_EQ(solved.status, KELVANI_OPTIMAL) << solved.error;
        ASSERT_FALSE(watched.seen.empty());
        EXPECT_FALSE(watched.other_thread);
        const double value = solved.objective_value;
        bool bounded = false;
        for (std::size_t i = 0; i < watched.seen.size(); ++i) {
            const kelvani_progress& now = watched.seen[i];
            // Iterations run 1, 2, 3 without gaps, so there is one report for each and none is
            // skipped.
            EXPECT_EQ(now.iterations, static_cast<int>(i) + 1);
            if (i > 0) {
                EXPECT_GE(now.seconds, watched.seen[i - 1].seconds);
            }
            // The lower bound is known from the first step that follows the ray; the upper once a dual
            // bound clears zero.
            if (!std::isnan(now.lower_bound)) {
                // Remembers that a lower bound appeared at all, since a solve reporting only NaN
                // would skip every comparison.
                bounded = true;
                // The tolerance is relative, and fabs keeps it positive when the value is
                // negative.
                EXPECT_LE(now.lower_bound, value + 1e-5 * std::fabs(value));
            }
            if (!std::isnan(now.upper_bound)) {
                EXPECT_GE(now.upper_bound, value - 1e-5 * std::fabs(value));
            }
        }
        EXPECT_TRUE(bounded);
        // The last lower bound has to reach the optimum, not merely stay below it. NaN fails here
        // as well.
        EXPECT_NEAR(watched.seen.back().lower_bound, value, 1e-5 * std::fabs(value));
    }
}

// The file entry, through kelvani_solve_file's options or SolveSLP_WMTR's environment.
class FileEntryLimits : public ::testing::Test {
protected:
    // Puts known text in the three view files, so that a run that writes them can be told from one
    // that leaves them alone.
    void SetUp() override {
        kelvani::testsupport::WriteProblemFile(kelvani::testing::CubeCloudProblem(2000, {3, 3, 3}, 2.0f),
                                               (folder_.path() / "cloud.txt").string());
        for (const char* name : {"tmp_vis_dt.dat", "tmp_vis_fc.dat", "tmp_vis_rg.dat"}) folder_.Write(name, "earlier\n");
    }

    // Solves `name` from the test's folder, with `options` (NULL: the environment's).
    int Solve(const std::string& name, const kelvani_options* options) {
        std::string folder = folder_.path().string() + "/";
        std::vector<char> buffer(folder.begin(), folder.end());
        // Room for the folder text, the name and one terminator, because the entry joins the path
        // inside this buffer.
        buffer.resize(folder.size() + name.size() + 1, '\0');
        std::vector<char> name_text(name.begin(), name.end());
        name_text.push_back('\0');
        char* first = name_text.data();
        char* second = buffer.data();
        // Both entries take pointers to the same two texts. Only the first is given options; the
        // other takes its settings from the environment.
        const int code = options != nullptr ? kelvani_solve_file(&first, &second, options) : SolveSLP_WMTR(&first, &second);
        joined_ = buffer.data();
        return code;
    }

    // Reads what the latest run reported. Tests that compare two runs have to save the text before
    // the second.
    static std::string Report() { return TempFolder::Read("slp-WMTR.dat"); }
    static bool ViewFilesUntouched() { return TempFolder::Read("tmp_vis_fc.dat") == "earlier\n"; }

    TempFolder folder_;
    std::string joined_;
};

TEST_F(FileEntryLimits, EndInTheirCodesWithAnErrorReport) {
    struct Case {
        kelvani_options options;
        int code;
        const char* report_start;
    };
    // Each set of options changes one field and leaves the rest zero, so each failure has a single
    // cause.
    kelvani_options timed{};
    timed.time_limit_seconds = 1e-9;
    kelvani_options cancelled{};
    cancelled.cancel = CancelAlways;
    kelvani_options small{};
    small.memory_limit_bytes = 4096;
    kelvani_options bad_method{};
    bad_method.method = 7;
    for (const Case& c : {Case{timed, KELVANI_RUN_TIMED_OUT, "Error: time limit reached: the solve stopped after "},
                          Case{cancelled, KELVANI_RUN_CANCELLED, "Error: cancelled: the caller stopped the solve after "},
                          Case{small, KELVANI_OUT_OF_MEMORY,
                               "Error: out of memory: the solve needs about "},
                          Case{bad_method, KELVANI_SOLVE_FAILED, "Error: options.method = 7 is not a method"}}) {
        SCOPED_TRACE(c.report_start);
        EXPECT_EQ(Solve("cloud.txt", &c.options), c.code);
        EXPECT_TRUE(StartsWith(Report(), c.report_start)) << Report();
        // The first newline is the last character, so the report is a single finished line.
        EXPECT_EQ(Report().find('\n'), Report().size() - 1) << "one line";
        EXPECT_TRUE(ViewFilesUntouched());
    }
}

TEST_F(FileEntryLimits, OptionsSolveAsTheEnvironmentDoes) {
    kelvani_options walk{};
    walk.method = KELVANI_METHOD_WALK;
    // The environment run below sets the method but no limits, so equal reports also show that
    // limits that are not reached leave no trace.
    walk.time_limit_seconds = 1e6;
    walk.memory_limit_bytes = size_t{1} << 30;
    ASSERT_EQ(Solve("cloud.txt", &walk), KELVANI_SOLVED) << Report();
    // Report and pass count are saved now because the next run replaces both.
    const std::string with_options = Report();
    const int passes = kelvani_last_passes();
    EXPECT_GT(passes, 0);

    setenv("KELVANI_METHOD", "walk", 1);
    EXPECT_EQ(Solve("cloud.txt", nullptr), KELVANI_SOLVED);
    // Removed before the last solve below, which has to find no method in the environment.
    unsetenv("KELVANI_METHOD");
    EXPECT_EQ(Report(), with_options);
    EXPECT_EQ(kelvani_last_passes(), passes);
    EXPECT_EQ(Solve("cloud.txt", nullptr), KELVANI_SOLVED) << "without options the environment's method: exact";
    // The exact method makes no passes, so 0 also shows that the count belongs to the latest run
    // and is not left over from the walk.
    EXPECT_EQ(kelvani_last_passes(), 0);
}

// An environment variable of the file entry set for the lifetime of the object.
class Environment {
public:
    Environment(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    // Removes the variable; a value it had before the object was made is not put back.
    ~Environment() { unsetenv(name_); }
    // A copy would unset the variable on its destruction while the original still counts on it.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    // Only the pointer is kept, so the text has to outlive the object. The tests pass string
    // literals.
    const char* name_;
};

TEST_F(FileEntryLimits, TheEnvironmentSetsTheLimitsOfSolveSlpWmtr) {
    struct Case {
        const char* name;
        const char* value;
        int code;
        const char* report_start;
    };
    // Each variable is tried with a limit that is passed, one that is not reached and text that is
    // refused. The refused values include a negative byte count, which C's unsigned conversions
    // would accept and wrap to a huge number, and 1G, where more text follows the number. A
    // refused value ends the run as KELVANI_SOLVE_FAILED and is quoted in the report, not ignored.
    for (const Case& c :
         {Case{"KELVANI_TIME_LIMIT", "1e-9", KELVANI_RUN_TIMED_OUT, "Error: time limit reached: "},
          Case{"KELVANI_MEMORY_LIMIT", "4096", KELVANI_OUT_OF_MEMORY, "Error: out of memory: "},
          Case{"KELVANI_TIME_LIMIT", "1e6", KELVANI_SOLVED, "The optimal solution of the SLP is: "},
          Case{"KELVANI_MEMORY_LIMIT", "1073741824", KELVANI_SOLVED, "The optimal solution of the SLP is: "},
          Case{"KELVANI_TIME_LIMIT", "soon", KELVANI_SOLVE_FAILED,
               "Error: KELVANI_TIME_LIMIT = 'soon' is not a number of seconds: give a decimal number of 0 (no limit) "
               "or more"},
          Case{"KELVANI_TIME_LIMIT", "-2", KELVANI_SOLVE_FAILED, "Error: KELVANI_TIME_LIMIT = '-2' is not a number"},
          Case{"KELVANI_MEMORY_LIMIT", "-5", KELVANI_SOLVE_FAILED,
               "Error: KELVANI_MEMORY_LIMIT = '-5' is not a number of bytes: give a whole number of 0 (no limit) or "
               "more"},
          Case{"KELVANI_MEMORY_LIMIT", "1G", KELVANI_SOLVE_FAILED, "Error: KELVANI_MEMORY_LIMIT = '1G' is not a number"}}) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        // Lives for one pass of the loop, so the variable is gone before the next case sets its
        // own.
        const Environment set(c.name, c.value);
        EXPECT_EQ(Solve("cloud.txt", nullptr), c.code);
        EXPECT_TRUE(StartsWith(Report(), c.report_start)) << Report();
    }
}

TEST_F(FileEntryLimits, AProblemFilesFaultComesBeforeABadLimit) {
    // Two faults at once: the limit is not a number and the file does not exist. The file's fault
    // is the one reported, so the code is KELVANI_PROBLEM_REJECTED and not the
    // KELVANI_SOLVE_FAILED that the same limit gives with a readable file.
    const Environment set("KELVANI_TIME_LIMIT", "soon");
    EXPECT_EQ(Solve("missing.txt", nullptr), KELVANI_PROBLEM_REJECTED);
    EXPECT_EQ(joined_, (folder_.path() / "missing.txt").string()) << "the path is joined in place as always";
    EXPECT_TRUE(StartsWith(Report(), "Error: cannot open problem file")) << Report();
}

}  // namespace
