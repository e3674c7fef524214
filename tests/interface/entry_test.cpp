// The loadable library driven as a C host drives it: opened with dlopen, the entry called by its
// plain name, the outcome read from the files it leaves in the current folder.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/kelvani.h"
#include "support/report_text.h"
#include "support/temp_folder.h"

namespace {

using kelvani::testing::TempFolder;

// The trailing slash matters: folder and file name are joined by plain concatenation, with no
// separator added.
const std::string kExamples = KELVANI_SOURCE_DIR "/examples/";

// The handle and the pointers are static and looked up once for the suite, so the tests share one
// loaded library and whatever it keeps between calls. The temporary folder is a plain member, so
// each test starts with a new one.
class LoadedLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // RTLD_NOW resolves the library's functions at load, so an undefined one fails here with a
        // dlerror text instead of in the middle of a test. RTLD_LOCAL keeps its symbols out of the
        // global scope; they are reached through this handle.
        handle_ = dlopen(KELVANI_BINARY_DIR "/libkelvani.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        // dlsym matches the exact symbol name, so a C++-mangled export would come back null.
        // Nothing checks the cast: the pointer types here must be kept equal to the library's
        // signatures by hand.
        solve_ = reinterpret_cast<int (*)(char**, char**)>(dlsym(handle_, "SolveSLP_WMTR"));
        last_passes_ = reinterpret_cast<int (*)()>(dlsym(handle_, "kelvani_last_passes"));
        version_ = reinterpret_cast<const char* (*)()>(dlsym(handle_, "kelvani_version"));
        // This symbol is a variable, so dlsym gives the address of the list itself and the tests
        // see each change to it. Both sides must be built with the same std::list layout.
        timestamps_ = static_cast<const std::list<double>*>(dlsym(handle_, "timestamps"));
        last_solve_seconds_ = reinterpret_cast<double (*)()>(dlsym(handle_, "kelvani_last_solve_seconds"));
        last_cpu_seconds_ = reinterpret_cast<double (*)()>(dlsym(handle_, "kelvani_last_cpu_seconds"));
        ASSERT_TRUE(solve_ && last_passes_ && version_ && timestamps_ && last_solve_seconds_ && last_cpu_seconds_)
            << "a plain export is missing";
    }

    // Calls the entry with `name` and the folder text `folder`, in a buffer just large enough for the
    // joined path; `joined_` then holds the buffer's text.
    int Solve(const std::string& folder, const std::string& name) {
        std::vector<char> name_text(name.begin(), name.end());
        name_text.push_back('\0');
        // One extra byte holds the terminator: "/tmp/a/" and "p.txt" need 7 + 5 + 1 = 13. The zero
        // fill also ends the folder text, which is copied without a terminator of its own.
        std::vector<char> buffer(folder.size() + name.size() + 1, '\0');
        std::memcpy(buffer.data(), folder.data(), folder.size());
        char* first = name_text.data();
        char* second = buffer.data();
        const int code = solve_(&first, &second);
        // Read from the buffer rather than through `second`, so this shows what the entry wrote
        // into the caller's own memory, copied before the buffer goes away.
        joined_ = buffer.data();
        return code;
    }

    TempFolder folder_;
    std::string joined_;

    static void* handle_;
    static int (*solve_)(char**, char**);
    static int (*last_passes_)();
    static const char* (*version_)();
    static const std::list<double>* timestamps_;
    static double (*last_solve_seconds_)();
    static double (*last_cpu_seconds_)();
};

void* LoadedLibrary::handle_ = nullptr;
int (*LoadedLibrary::solve_)(char**, char**) = nullptr;
int (*LoadedLibrary::last_passes_)() = nullptr;
const char* (*LoadedLibrary::version_)() = nullptr;
const std::list<double>* LoadedLibrary::timestamps_ = nullptr;
double (*LoadedLibrary::last_solve_seconds_)() = nullptr;
double (*LoadedLibrary::last_cpu_seconds_)() = nullptr;

std::string Report() { return TempFolder::Read("slp-WMTR.dat"); }

int LineCount(const std::string& file) {
    // Counts newlines, so a last line without one is not counted and an empty text gives 0.
    const std::string text = TempFolder::Read(file);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

const char* const kViewFiles[] = {"tmp_vis_dt.dat", "tmp_vis_fc.dat", "tmp_vis_rg.dat"};

TEST_F(LoadedLibrary, RefusesAShortFileWithOneErrorLine) {
    folder_.Write("p.txt", "3\n1 0.5 0.25\n10\nzonoid 0.3\n4\n0 0 0\n1 0 0\n0 1 0\n");
    for (const char* name : kViewFiles) folder_.Write(name, "earlier run\n");
    const std::string folder = folder_.path().string() + "/";
    // A good solve first, to leave times that the refused call can be compared with. The problem
    // is two-dimensional, so it leaves the marked view files alone.
    ASSERT_EQ(Solve(kExamples, "zonoid-2d.txt"), KELVANI_SOLVED) << Report();
    const double elapsed = last_solve_seconds_();
    const double processor = last_cpu_seconds_();

    EXPECT_EQ(Solve(folder, "p.txt"), KELVANI_PROBLEM_REJECTED);
    EXPECT_EQ(joined_, folder + "p.txt");
    EXPECT_EQ(Report(), "Error: problem file '" + folder + "p.txt' ends after 3 of 4 data points (line 9)\n");
    for (const char* name : kViewFiles) EXPECT_EQ(TempFolder::Read(name), "earlier run\n") << name;
    // Unlike the times, the pass count does not keep the value of an earlier solve.
    EXPECT_EQ(last_passes_(), 0);
    // No solve ran: the times of the latest one stand.
    EXPECT_EQ(last_solve_seconds_(), elapsed);
    EXPECT_EQ(last_cpu_seconds_(), processor);
}

TEST_F(LoadedLibrary, RefusesMissingArguments) {
    EXPECT_EQ(solve_(nullptr, nullptr), KELVANI_PROBLEM_REJECTED);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(Report().rfind("Error: no problem file given", 0), 0u) << Report();
}

TEST_F(LoadedLibrary, SaysWhenTheReportCannotBeWritten) {
    // A directory under the report's name makes opening it for writing fail for every user, root
    // included. The problem file is missing as well, and the unwritable report decides the code.
    std::filesystem::create_directory("slp-WMTR.dat");
    EXPECT_EQ(Solve(kExamples, "no-such-problem.txt"), KELVANI_REPORT_UNWRITABLE);
}

// KELVANI_THREADS is checked with the other options: a count beyond the machine is cut to it, any
// other text is refused with the variable, the value and the range (after the problem file's own
// faults).
TEST_F(LoadedLibrary, ChecksTheThreadCountOfTheEnvironment) {
    struct Case {
        const char* value;
        int code;
        const char* report;  // the report's start
    };
    // Empty text is accepted like a valid count. 2147483647 is the largest 32-bit int and the next
    // value exceeds even 64 bits, yet both are cut to the machine. The expected texts stop before
    // the upper bound, which differs between machines.
    const Case cases[] = {
        {"", KELVANI_SOLVED, "The optimal solution of the SLP is: \n( 60, 60, 60,  )\n"},
        {"1", KELVANI_SOLVED, "The optimal solution of the SLP is: \n( 60, 60, 60,  )\n"},
        {"2147483647", KELVANI_SOLVED, "The optimal solution of the SLP is: \n( 60, 60, 60,  )\n"},
        {"99999999999999999999999", KELVANI_SOLVED, "The optimal solution of the SLP is: \n( 60, 60, 60,  )\n"},
        {"-1", KELVANI_SOLVE_FAILED, "Error: KELVANI_THREADS = -1 is negative; give 0 (every core) or a count from 1 to "},
        {"four", KELVANI_SOLVE_FAILED, "Error: KELVANI_THREADS = 'four' is not a thread count; give 0 (every core) or a count from 1 to "},
        {"1.5", KELVANI_SOLVE_FAILED, "Error: KELVANI_THREADS = '1.5' is not a thread count"},
        {"4 ", KELVANI_SOLVE_FAILED, "Error: KELVANI_THREADS = '4 ' is not a thread count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The last argument overwrites the value of the previous case.
        setenv("KELVANI_THREADS", c.value, 1);
        EXPECT_EQ(Solve(kExamples, "simplex-3d.txt"), c.code);
        EXPECT_EQ(Report().rfind(c.report, 0), 0u) << Report();
        if (c.code != KELVANI_SOLVED) {
            // A problem file's own fault comes first.
            EXPECT_EQ(Solve(kExamples, "no-such-problem.txt"), KELVANI_PROBLEM_REJECTED);
            EXPECT_EQ(Report().rfind("Error: cannot open problem file", 0), 0u) << Report();
        }
    }
    // The environment belongs to the whole process, so a value left behind would reach later
    // tests. The loop uses EXPECT, not ASSERT, so that a failed case still gets here.
    unsetenv("KELVANI_THREADS");
}

TEST_F(LoadedLibrary, GivesItsVersion) {
    int major = -1, minor = -1, patch = -1, length = 0;
    const std::string version = version_();
    // %n stores the characters read so far and does not count as a conversion, hence 3. Comparing
    // it with the size rejects trailing text: "1.2.3-x" reads 5 of 7 characters.
    ASSERT_EQ(std::sscanf(version.c_str(), "%d.%d.%d%n", &major, &minor, &patch, &length), 3) << version;
    EXPECT_EQ(static_cast<std::size_t>(length), version.size()) << version;
}

TEST_F(LoadedLibrary, SolvesAThreeDimensionalProblem) {
    // The second run shows that a solve replaces the state of the one before: the list must again
    // hold 4 entries, not 8.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run");
        ASSERT_EQ(Solve(kExamples, "simplex-3d.txt"), KELVANI_SOLVED) << Report();
        EXPECT_EQ(joined_, kExamples + "simplex-3d.txt");

        // x = 60 (1, 1, 1): the ray enters the region through its facet y1 + y2 + y3 = 1/6.
        const std::vector<double> x = kelvani::testing::ReportedSolution(Report());
        ASSERT_EQ(x.size(), 3u) << Report();
        for (const double entry : x) EXPECT_NEAR(entry, 60.0, 1e-3);

        EXPECT_EQ(last_passes_(), 0);  // the exact solve walks no pass
        ASSERT_EQ(timestamps_->size(), 4u);
        const std::vector<double> times(timestamps_->begin(), timestamps_->end());
        EXPECT_GE(times[0], times[2]);
        EXPECT_GE(times[2], 0.0);
        EXPECT_EQ(times[1], 0.0);
        EXPECT_EQ(times[3], 0.0);
        // The search's processor seconds, as the list holds them, and its elapsed seconds.
        EXPECT_EQ(last_cpu_seconds_(), times[0]);
        EXPECT_GE(last_solve_seconds_(), 0.0);
        EXPECT_EQ(LineCount("tmp_vis_dt.dat"), 5);
    }
}

// An unlimited problem counts as solved. Its facet file has no lines but must still be created.
TEST_F(LoadedLibrary, WritesViewFilesForAnUnlimitedThreeDimensionalProblem) {
    ASSERT_EQ(Solve(kExamples, "unlimited-3d.txt"), KELVANI_SOLVED) << Report();
    EXPECT_EQ(Report(), "The solution is unlimited");
    EXPECT_EQ(LineCount("tmp_vis_dt.dat"), 5);
    EXPECT_TRUE(std::filesystem::exists("tmp_vis_fc.dat"));
    EXPECT_EQ(LineCount("tmp_vis_fc.dat"), 0);
    EXPECT_EQ(TempFolder::Read("tmp_vis_rg.dat"), "0 0 0\n1 1 1\n");
}

// Having no solution is an answer too, so the code is the solved one. The new folder makes the
// absence of view files meaningful, as none can remain from another test.
TEST_F(LoadedLibrary, WritesNoViewFilesInTwoDimensions) {
    ASSERT_EQ(Solve(kExamples, "no-solution-2d.txt"), KELVANI_SOLVED) << Report();
    EXPECT_EQ(Report(), "No solution");
    for (const char* name : kViewFiles) EXPECT_FALSE(std::filesystem::exists(name)) << name;
}

}  // namespace
