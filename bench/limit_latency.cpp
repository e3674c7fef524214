// How soon a solve returns after its deadline or its cancel, on the largest clouds and the widest
// problems, and what more dimensions than points cost: time and peak memory.
//
//   latency   a time limit of L seconds (the deadline) or a cancel callback that answers yes from L on:
//             the call's elapsed time less L, the least and the most over the repeats, at n = 10^7
//             points in 5 dimensions and at d = 5000 (n = 6000: the factorisation of the span and a
//             master of 5001 rows; n = 200: the span of fewer points than dimensions, which solves
//             within a tenth of a second);
//   n <= d    the exact solve at d = 10^6, n = 3 and d = 20000, n = 100: elapsed seconds (the least of
//             the repeats) and the peak of the solve's own allocations beyond the caller's data.
//
// Every row prints one line of a Markdown table. `kelvani_limit_bench --repeats 5`.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "bench/allocation_meter.h"
#include "kelvani/kelvani.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Cloud {
    int d = 0;
    int n = 0;
    std::vector<double> points;
    std::vector<double> c;
};

// Points uniform in [-0.3, 0.7]^d, so that the ray along c (positive entries) enters the region.
Cloud UniformCloud(int d, int n, std::uint64_t seed) {
    Cloud cloud{d, n, std::vector<double>(static_cast<std::size_t>(d) * static_cast<std::size_t>(n)), std::vector<double>(static_cast<std::size_t>(d))};
    std::mt19937_64 bits(seed);
    for (double& x : cloud.points) x = static_cast<double>(bits() >> 11) * 0x1p-53 - 0.3;
    for (int i = 0; i < d; ++i) cloud.c[static_cast<std::size_t>(i)] = 1.0 + 0.1 * (i % 7);
    return cloud;
}

kelvani_problem ProblemOf(const Cloud& cloud, const char* kind) {
    kelvani_problem problem{};
    problem.dimension = cloud.d;
    problem.objective = cloud.c.data();
    problem.rhs = 1.0;
    problem.region_kind = kind;
    problem.region_param = 0.3;
    problem.point_count = cloud.n;
    problem.points = cloud.points.data();
    return problem;
}

struct Run {
    int status = 0;
    double seconds = 0.0;
};

Run Solve(const kelvani_problem& problem, const kelvani_options& options) {
    kelvani_result result;
    const Clock::time_point start = Clock::now();
    const int status = kelvani_solve(&problem, &options, &result);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    kelvani_result_free(&result);
    return {status, seconds};
}

// Answers yes once `after` seconds have passed since `start`.
struct CancelAt {
    Clock::time_point start;
    double after;
};

int Cancel(void* data) {
    const auto* at = static_cast<const CancelAt*>(data);
    return std::chrono::duration<double>(Clock::now() - at->start).count() >= at->after;
}

const char* Name(int status) {
    switch (status) {
        case KELVANI_OPTIMAL: return "optimal";
        case KELVANI_UNLIMITED: return "unlimited";
        case KELVANI_NO_SOLUTION: return "no solution";
        case KELVANI_TIME_LIMIT_REACHED: return "time limit";
        case KELVANI_CANCELLED: return "cancelled";
        case KELVANI_MEMORY_EXHAUSTED: return "out of memory";
    }
    return "error";
}

// One row: the latency after a deadline of `after` seconds, by a time limit or a cancel.
void LatencyRow(const std::string& what, const kelvani_problem& problem, double after, bool cancel, int repeats) {
    double least = 1e300;
    double most = 0.0;
    int status = 0;
    for (int r = 0; r < repeats; ++r) {
        kelvani_options options{};
        CancelAt at{Clock::now(), after};
        if (cancel) {
            options.cancel = Cancel;
            options.user_data = &at;
        } else {
            options.time_limit_seconds = after;
        }
        const Run run = Solve(problem, options);
        const double late = run.seconds - after;
        least = std::min(least, late);
        most = std::max(most, late);
        status = run.status;
    }
    std::printf("| %s | %s at %.3f s | %s | %.1f | %.1f |\n", what.c_str(), cancel ? "cancel" : "time limit", after,
                Name(status), 1e3 * least, 1e3 * most);
}

// Points uniform in [1, 2]^d and c their centre: the ray enters the region through its centre, beyond
// the origin, so the problem has an optimum.
Cloud CentredRay(int d, int n, std::uint64_t seed) {
    Cloud cloud = UniformCloud(d, n, seed);
    for (double& x : cloud.points) x += 1.3;
    std::fill(cloud.c.begin(), cloud.c.end(), 0.0);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < d; ++i) {
            cloud.c[static_cast<std::size_t>(i)] += cloud.points[static_cast<std::size_t>(j) * static_cast<std::size_t>(d) + static_cast<std::size_t>(i)] / n;
        }
    }
    return cloud;
}

void WideRow(int d, int n, int repeats) {
    const Cloud cloud = CentredRay(d, n, 7);
    const kelvani_problem problem = ProblemOf(cloud, "zonoid");
    double least = 1e300;
    int status = 0;
    for (int r = 0; r < repeats; ++r) {
        const Run run = Solve(problem, kelvani_options{});
        least = std::min(least, run.seconds);
        status = run.status;
    }
    kelvani::bench::StartAllocationMetering();
    Solve(problem, kelvani_options{});
    const std::size_t peak = kelvani::bench::StopAllocationMetering();
    const double data = 8.0 * d * static_cast<double>(n) / (1024.0 * 1024.0);
    std::printf("| d = %d, n = %d | %s | %.3f | %.1f | %.1f |\n", d, n, Name(status), least, data,
                static_cast<double>(peak) / (1024.0 * 1024.0));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Latency of a solve's limits on large problems, and the cost of more dimensions than points"};
    int repeats = 3;
    app.add_option("--repeats", repeats, "Runs per row (the least and the most are shown)")->check(CLI::PositiveNumber);
    CLI11_PARSE(app, argc, argv);

    std::printf("| problem | stop | ending | least latency (ms) | most latency (ms) |\n|---|---|---|---|---|\n");
    {
        const Cloud cloud = UniformCloud(5, 10000000, 1);
        for (const char* kind : {"zonoid", "ECH"}) {
            const kelvani_problem problem = ProblemOf(cloud, kind);
            const std::string what = std::string("n = 10^7, d = 5, ") + kind;
            for (const double after : {0.05, 0.3}) {
                LatencyRow(what, problem, after, false, repeats);
                LatencyRow(what, problem, after, true, repeats);
            }
        }
    }
    for (const int n : {6000, 200}) {
        const Cloud cloud = UniformCloud(5000, n, 2);
        const kelvani_problem problem = ProblemOf(cloud, "zonoid");
        const std::string what = "d = 5000, n = " + std::to_string(n);
        // The wide problem solves within a tenth of a second: deadlines before that. The tall one is in
        // its set-up at 0.01 s, filling its first block of the span's factorisation at 0.3 s and
        // factorising it at 1 s.
        for (const double after : n > 5000 ? std::vector<double>{0.01, 0.3, 1.0} : std::vector<double>{0.005, 0.02}) {
            LatencyRow(what, problem, after, false, repeats);
            LatencyRow(what, problem, after, true, repeats);
        }
    }
    std::printf("\n| problem | outcome | least seconds | data (MiB) | peak of the solve's allocations (MiB) |\n"
                "|---|---|---|---|---|\n");
    WideRow(1000000, 3, repeats);
    WideRow(20000, 100, repeats);
    WideRow(5000, 3, repeats);
    return 0;
}
