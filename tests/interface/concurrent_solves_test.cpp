// The in-memory entry is reentrant: solves on many threads at once give exactly the results of the
// same solves one after another. And one solve that builds its candidates on several threads gives
// exactly what it gives on one.
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/kelvani.h"
#include "support/memory_problem.h"
#include "support/random_problems.h"

namespace {

using kelvani::testing::MemoryTestProblem;

constexpr int kThreads = 8;
constexpr int kSolvesPerThread = 100;

// What a solve gives, compared bit for bit.
struct Answer {
    int status = -1;
    std::vector<float> x;
    std::vector<float> normal;
    float h = 0.0f;
    int passes = 0;
    std::string certificate;
    std::string error;

    bool operator==(const Answer& other) const {
        return status == other.status && SameBits(x, other.x) && SameBits(normal, other.normal) &&
               std::memcmp(&h, &other.h, sizeof h) == 0 && passes == other.passes &&
               certificate == other.certificate && error == other.error;
    }

private:
    static bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
        if (a.size() != b.size()) return false;
        return a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
    }
};

Answer Solve(const MemoryTestProblem& problem, int threads = 0) {
    const kelvani_problem view = problem.View();
    kelvani_options options{};
    options.threads = threads;
    options.keep_facets = 1;
    options.keep_corners = 1;
    kelvani_result result;
    Answer answer;
    answer.status = kelvani_solve(&view, &options, &result);
    if (result.x) answer.x.assign(result.x, result.x + result.dimension);
    if (result.normal) answer.normal.assign(result.normal, result.normal + result.dimension);
    answer.h = result.h;
    answer.passes = result.passes;
    answer.certificate = result.certificate;
    answer.error = result.error;
    kelvani_result_free(&result);
    return answer;
}

kelvani::testsupport::GeneratorOptions SmallProblems() {
    kelvani::testsupport::GeneratorOptions options;
    options.max_dimension = 4;
    options.max_small_points = 20;
    options.large_share = 0.0;
    return options;
}

// Problems of every kind, placement and shape.
std::vector<MemoryTestProblem> DifferentProblems(int count, const kelvani::testsupport::GeneratorOptions& options) {
    kelvani::testsupport::ProblemGenerator generator(20240808, options);
    std::vector<MemoryTestProblem> problems;
    for (int i = 0; i < count; ++i) {
        problems.push_back(kelvani::testing::MemoryProblemOf(generator.Next()));
    }
    return problems;
}

TEST(ConcurrentSolves, EightThreadsGiveTheSequentialResultsBitForBit) {
    // Small problems, so that 1600 solves stay quick.
    const std::vector<MemoryTestProblem> problems = DifferentProblems(kThreads * kSolvesPerThread, SmallProblems());
    std::vector<Answer> sequential;
    for (const MemoryTestProblem& problem : problems) sequential.push_back(Solve(problem));

    std::vector<Answer> concurrent(problems.size());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Interleaved, so that every thread meets every size and kind of problem.
        threads.emplace_back([&, t] {
            for (std::size_t i = t; i < problems.size(); i += kThreads) concurrent[i] = Solve(problems[i]);
        });
    }
    for (std::thread& thread : threads) thread.join();

    int optimal = 0;
    for (std::size_t i = 0; i < problems.size(); ++i) {
        EXPECT_TRUE(concurrent[i] == sequential[i]) << "problem " << i << ": " << concurrent[i].certificate << " | "
                                                    << sequential[i].certificate << concurrent[i].error;
        optimal += sequential[i].status == KELVANI_OPTIMAL;
    }
    EXPECT_GT(optimal, static_cast<int>(problems.size()) / 5) << "too few optima to compare";
}

TEST(ConcurrentSolves, ThreadLimitsGiveTheSameResultsBitForBit) {
    // Clouds of 1000 points and more, where a walk builds each pass's candidates side by side.
    kelvani::testsupport::GeneratorOptions options;
    options.min_dimension = 3;
    options.max_dimension = 4;
    options.large_share = 1.0;
    options.min_large_points = 1000;
    options.max_large_points = 1500;
    options.hit_share = 1.0;
    for (const MemoryTestProblem& problem : DifferentProblems(4, options)) {
        const Answer one = Solve(problem, 1);
        EXPECT_EQ(one.status, KELVANI_OPTIMAL) << one.error;
        EXPECT_TRUE(Solve(problem, 4) == one) << one.certificate << one.error;
        EXPECT_TRUE(Solve(problem, 0) == one) << one.certificate << one.error;
    }
}

}  // namespace
