// Repeated use in one process: the file entry and kelvani_solve, 2000 calls each, on a mix of sound
// problems, refused ones and walks that fall back to the exact solve, with every thread count. The
// resident memory after the first 100 calls of each is the baseline; a call that leaves anything
// behind (a task object of a parallel sort, a task arena, a kept facet list) shows as growth.
// Under the sanitizers the allocator's quarantine grows on its own, so there the leak checker judges
// the same calls instead of the memory bound.
#include <cstdint>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/kelvani.h"
#include "support/memory_problem.h"
#include "support/random_problems.h"
#include "support/temp_folder.h"

namespace {

using kelvani::testing::MemoryTestProblem;
using kelvani::testing::TempFolder;
namespace ts = kelvani::testsupport;

constexpr int kCalls = 2000;
constexpr int kWarmUpCalls = 100;
constexpr long kAllowedGrowth = 2L << 20;
#ifdef KELVANI_SANITIZED
constexpr bool kMemoryBound = false;
#else
constexpr bool kMemoryBound = true;
#endif

// Resident memory now, after the allocator has handed back what it keeps in its free lists.
long ResidentBytes() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// A generator of three-dimensional clouds of `points` points whose ray enters the region.
ts::ProblemGenerator LargeHitClouds(std::uint64_t seed, int points) {
    ts::GeneratorOptions options;
    options.min_dimension = 3;
    options.max_dimension = 3;
    options.large_share = 1.0;
    options.min_large_points = points;
    options.max_large_points = points;
    options.hit_share = 1.0;
    return ts::ProblemGenerator(seed, options);
}

// Clouds in three dimensions, ECH alpha = 0.1, most of whose walks do not certify and fall back to
// the exact solve.
std::vector<ts::RandomProblem> WalkProblems() {
    ts::ProblemGenerator generator = LargeHitClouds(20250101, 1000);
    std::vector<ts::RandomProblem> problems;
    for (int i = 0; i < 4; ++i) {
        problems.push_back(generator.Next());
        problems.back().kind = "ECH";
        problems.back().alpha = 0.1f;
    }
    return problems;
}

// One call of the file entry: a problem file and the method it is solved by.
struct FileCall {
    std::string name;
    const char* method;
};

class Soak : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string examples = KELVANI_SOURCE_DIR "/examples/";
        for (const char* example : {"simplex-3d.txt", "zonoid-2d.txt", "unlimited-3d.txt", "no-solution-2d.txt"}) {
            folder_.Write(example, TempFolder::Read(examples + example));
            file_calls_.push_back({example, "exact"});
        }
        file_calls_.push_back({"simplex-3d.txt", "walk"});
        // Refused: a file that ends early, alpha outside its range, no file, a folder, a FIFO.
        folder_.Write("short.txt", "3\n1 0.5 0.25\n10\nzonoid 0.3\n4\n0 0 0\n");
        folder_.Write("range.txt", "2\n1 1\n1\nECH 1.5\n3\n1 2\n3 1\n2 4\n");
        mkdir((folder_.path() / "folder.txt").c_str(), 0700);
        mkfifo((folder_.path() / "fifo.txt").c_str(), 0600);
        for (const char* refused : {"short.txt", "range.txt", "missing.txt", "folder.txt", "fifo.txt"}) {
            file_calls_.push_back({refused, "exact"});
        }

        const std::vector<ts::RandomProblem> walks = WalkProblems();
        for (std::size_t i = 0; i < walks.size(); ++i) {
            const std::string name = "walk-" + std::to_string(i) + ".txt";
            ts::WriteProblemFile(walks[i], (folder_.path() / name).string());
            file_calls_.push_back({name, "walk"});
            memory_calls_.push_back({kelvani::testing::MemoryProblemOf(walks[i]), KELVANI_METHOD_WALK, 0, false});
        }

        // In memory: the examples with facets and corners, a large cloud whose oracle orders side by
        // side, caller weights, and refusals; on every thread count.
        ts::ProblemGenerator generator = LargeHitClouds(20250102, 20000);
        memory_calls_.push_back({kelvani::testing::MemoryProblemOf(generator.Next()), KELVANI_METHOD_EXACT, 2, true});
        ts::GeneratorOptions small;
        small.max_dimension = 4;
        small.max_small_points = 30;
        ts::ProblemGenerator mixed(20250103, small);
        for (int i = 0; i < 6; ++i) {
            memory_calls_.push_back({kelvani::testing::MemoryProblemOf(mixed.Next()), i % 2, i % 3, i % 2 == 0});
        }
        MemoryTestProblem general = memory_calls_.back().problem;
        general.kind = "general";
        general.weights.assign(static_cast<std::size_t>(general.point_count()), 1.0f);
        general.weights.back() = 5.0f;
        memory_calls_.push_back({general, KELVANI_METHOD_EXACT, 1, false});
        MemoryTestProblem unknown = general;
        unknown.kind = "zonoide";
        memory_calls_.push_back({unknown, KELVANI_METHOD_EXACT, 0, false});
        MemoryTestProblem zero_weights = general;
        zero_weights.weights.assign(zero_weights.weights.size(), 0.0f);
        memory_calls_.push_back({zero_weights, KELVANI_METHOD_EXACT, 0, false});
        MemoryTestProblem beyond = memory_calls_.front().problem;
        beyond.alpha = 1.5f;
        memory_calls_.push_back({beyond, KELVANI_METHOD_EXACT, 0, false});
    }

    void TearDown() override { unsetenv("KELVANI_METHOD"); }

    struct MemoryCall {
        MemoryTestProblem problem;
        int method;
        int threads;
        bool keep_facets;
    };

    int CallFileEntry(int call) {
        const FileCall& c = file_calls_[static_cast<std::size_t>(call) % file_calls_.size()];
        setenv("KELVANI_METHOD", c.method, 1);
        std::string name = c.name;
        const std::string folder = folder_.path().string() + "/";
        std::vector<char> buffer(folder.begin(), folder.end());
        buffer.resize(folder.size() + name.size() + 1, '\0');
        char* first = name.data();
        char* second = buffer.data();
        return SolveSLP_WMTR(&first, &second);
    }

    // The status, and whether the walk was judged and its answer not taken.
    std::pair<int, bool> CallMemoryEntry(int call) {
        const MemoryCall& c = memory_calls_[static_cast<std::size_t>(call) % memory_calls_.size()];
        const kelvani_problem view = c.problem.View();
        kelvani_options options{};
        options.method = c.method;
        options.threads = c.threads;
        options.keep_facets = c.keep_facets;
        options.keep_corners = c.keep_facets;
        kelvani_result result;
        const int status = kelvani_solve(&view, &options, &result);
        const bool fell_back = std::string(result.certificate).find("the walk's did not certify") != std::string::npos;
        kelvani_result_free(&result);
        return {status, fell_back};
    }

    TempFolder folder_;
    std::vector<FileCall> file_calls_;
    std::vector<MemoryCall> memory_calls_;
};

TEST_F(Soak, TwoThousandCallsOfEachEntryLeaveTheResidentMemoryAsItWas) {
    std::vector<int> file_codes(KELVANI_REPORT_UNWRITABLE + 1, 0);
    std::vector<int> statuses(KELVANI_ERROR + 1, 0);
    int fallbacks = 0;
    long baseline = 0;
    std::ostringstream curve;
    for (int call = 0; call < kCalls; ++call) {
        if (call == kWarmUpCalls) baseline = ResidentBytes();
        if (call % 500 == 0 && call > 0) curve << " " << call << ": " << ResidentBytes() - baseline;
        const int code = CallFileEntry(call);
        ASSERT_GE(code, KELVANI_SOLVED);
        ASSERT_LE(code, KELVANI_REPORT_UNWRITABLE);
        ++file_codes[static_cast<std::size_t>(code)];
        const auto [status, fell_back] = CallMemoryEntry(call);
        ASSERT_GE(status, KELVANI_OPTIMAL);
        ASSERT_LE(status, KELVANI_ERROR);
        ++statuses[static_cast<std::size_t>(status)];
        fallbacks += fell_back;
    }
    const long growth = ResidentBytes() - baseline;

    // The mix is what it says: solves, refusals and walks that fell back, through both entries.
    EXPECT_GT(file_codes[KELVANI_SOLVED], 0);
    EXPECT_GT(file_codes[KELVANI_PROBLEM_REJECTED], 0);
    EXPECT_GT(file_codes[KELVANI_SOLVE_FAILED], 0);
    EXPECT_GT(statuses[KELVANI_OPTIMAL], 0);
    EXPECT_GT(statuses[KELVANI_ERROR], 0);
    EXPECT_GT(fallbacks, 0) << "no walk fell back to the exact solve";
    if (kMemoryBound) {
        EXPECT_LE(growth, kAllowedGrowth) << "resident memory grew by " << growth << " bytes after the first "
                                          << kWarmUpCalls << " calls (beyond the baseline at call" << curve.str() << ")";
    }
}

}  // namespace
