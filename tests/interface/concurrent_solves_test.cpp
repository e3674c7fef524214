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
    int oracle_calls = 0;
    std::string certificate;
    std::string error;
    // Every kept facet's normal, term and corners, one after another.
    std::vector<float> facets;

    bool operator==(const Answer& other) const {
        return status == other.status && SameBits(x, other.x) && SameBits(normal, other.normal) &&
               std::memcmp(&h, &other.h, sizeof h) == 0 && passes == other.passes &&
               oracle_calls == other.oracle_calls && certificate == other.certificate && error == other.error &&
               SameBits(facets, other.facets);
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
    answer.oracle_calls = result.oracle_calls;
    for (int i = 0; i < result.facet_count; ++i) {
        const kelvani_facet& facet = result.facets[i];
        answer.facets.insert(answer.facets.end(), facet.normal, facet.normal + result.dimension);
        answer.facets.push_back(facet.h);
        answer.facets.insert(answer.facets.end(), facet.corners, facet.corners + facet.corner_count * result.dimension);
    }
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

// The thread counts of the solves below. ThreadSanitizer cannot see oneTBB hand a task from one of its
// workers to another (Debian's oneTBB is not instrumented), and would take every such hand-over for a
// race; so in that build every solve runs on its own host thread alone. Elsewhere the solves also
// spread over oneTBB's workers, as many at once as the host threads start.
#ifdef KELVANI_TSAN_BUILD
const std::vector<int> kSolveThreads = {1};
#else
const std::vector<int> kSolveThreads = {1, 0, 2};
#endif

// Fifteen threads of 200 solves each, on clouds of up to 20000 points: at times all threads on one
// problem at once, at times each on its own. The ThreadSanitizer build runs this (scripts/tsan, in
// CI), where it must show no race.
TEST(ConcurrentSolves, FifteenThreadsOfMixedSizesGiveTheSerialResultsBitForBit) {
    constexpr int kManyThreads = 15;
    constexpr int kSolvesEach = 200;
    std::vector<MemoryTestProblem> problems = DifferentProblems(24, SmallProblems());
    kelvani::testsupport::GeneratorOptions large;
    large.min_dimension = 2;
    large.max_dimension = 4;
    large.large_share = 1.0;
    large.hit_share = 0.5;
    for (const int n : {2000, 20000}) {
        large.min_large_points = n / 2;
        large.max_large_points = n;
        for (MemoryTestProblem& problem : DifferentProblems(3, large)) problems.push_back(std::move(problem));
    }
    std::vector<Answer> serial;
    for (const MemoryTestProblem& problem : problems) serial.push_back(Solve(problem, 1));

    // Solve k of thread t: every fourth one the same problem on all threads, the others spread.
    auto problem_of = [&](int t, int k) {
        const int spread = k % 4 == 0 ? k / 4 : t * 7 + k;
        return static_cast<std::size_t>(spread) % problems.size();
    };
    std::vector<std::vector<Answer>> answers(kManyThreads, std::vector<Answer>(kSolvesEach));
    std::vector<std::thread> threads;
    for (int t = 0; t < kManyThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < kSolvesEach; ++k) {
                answers[t][k] = Solve(problems[problem_of(t, k)], kSolveThreads[static_cast<std::size_t>(k) % kSolveThreads.size()]);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    for (int t = 0; t < kManyThreads; ++t) {
        for (int k = 0; k < kSolvesEach; ++k) {
            const std::size_t i = problem_of(t, k);
            ASSERT_TRUE(answers[t][k] == serial[i]) << "thread " << t << ", solve " << k << ", problem " << i << ": "
                                                    << answers[t][k].certificate << answers[t][k].error << " | "
                                                    << serial[i].certificate << serial[i].error;
        }
    }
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
