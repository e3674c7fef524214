// One support-oracle call against the machine's floor: the time of one read pass over the same data on
// the same threads, side by side in one run.
//
//   kelvani_oracle_floor [--sizes 100000,1000000,10000000] [--dims 3] [--repeats 7]
//                        [--kinds zonoid,ECH,ECH*,geometrical]
//
// For every kind, d and n (the grid's hit cloud, bench_problem.h), on one thread and on all cores:
//   - one read pass: every coordinate of the points summed, in the oracle's fixed chunks side by side,
//     which is the least any call that looks at every point costs;
//   - one oracle call, along the objective turned round (where a solve of the cloud ends up asking),
//     each after an untimed call along the objective itself, so that no call starts from the last
//     one's points (the geometrical selection bounds its chunks by them);
//   - a whole exact solve through kelvani_solve, its oracle calls, and what it spends beyond its calls'
//     oracle time, per call (the master, the certificate's arithmetic, set-up), as the fixed cost of a
//     call.
// Each time is the minimum over the repeats. The output is Markdown.
#include <sched.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "bench/bench_problem.h"
#include "engine/common/solve_limits.h"
#include "engine/region/engine_region.h"
#include "engine/region/exact_weights.h"
#include "engine/region/side_by_side.h"
#include "engine/solve/thread_limit.h"

namespace {

using namespace kelvani::bench;
using Clock = std::chrono::steady_clock;

struct Region {
    std::string kind;
    float alpha;
};
const std::vector<Region> kRegions = {{"zonoid", 0.5f}, {"ECH", 0.1f}, {"ECH*", 0.5f}, {"geometrical", 0.9f}};

template <typename F>
double MinimumSeconds(int repeats, const F& f) {
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const Clock::time_point start = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// One read pass: every coordinate added, chunk by chunk side by side, the chunks' sums kept apart.
double ReadPass(const std::vector<double>& points, int d) {
    const std::size_t n = points.size() / static_cast<std::size_t>(d);
    const kelvani::FixedChunks split{n, 16384};
    std::vector<double> sums(split.chunks() * 8, 0.0);
    kelvani::ForEachIndex(split.chunks(), n >= static_cast<std::size_t>(kelvani::kSideBySidePoints), [&](std::size_t chunk) {
        double sum = 0.0;
        const double* x = points.data() + split.begin(chunk) * static_cast<std::size_t>(d);
        const double* end = points.data() + split.end(chunk) * static_cast<std::size_t>(d);
        for (; x < end; ++x) sum += *x;
        sums[chunk * 8] = sum;
    });
    double total = 0.0;
    for (std::size_t chunk = 0; chunk < split.chunks(); ++chunk) total += sums[chunk * 8];
    return total;
}

int Cores() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times one support-oracle call against one read pass of the data."};
    std::vector<int> sizes = {100000, 1000000, 10000000};
    std::vector<int> dims = {3};
    std::vector<std::string> kind_names;
    int repeats = 7;
    app.add_option("--sizes", sizes, "cloud sizes n")->delimiter(',');
    app.add_option("--dims", dims, "dimensions d")->delimiter(',');
    app.add_option("--kinds", kind_names, "region kinds (of zonoid, ECH, ECH*, geometrical)")->delimiter(',');
    app.add_option("--repeats", repeats, "runs of each measurement; the minimum is printed")->check(CLI::PositiveNumber);
    CLI11_PARSE(app, argc, argv);

    std::cout << "Minimum of " << repeats << " runs; all cores = " << Cores() << ".\n\n"
              << "| kind | d | n | threads | read pass (ms) | call along c (ms) | call / pass | solve (ms) | calls | "
                 "solve's time beyond its calls, per call (µs) |\n"
                 "|---|---|---|---|---|---|---|---|---|---|\n";
    for (const Region& region : kRegions) {
        if (!kind_names.empty() && std::find(kind_names.begin(), kind_names.end(), region.kind) == kind_names.end()) continue;
        for (int d : dims) {
            for (int n : sizes) {
                const RandomProblem problem = PlacedProblem(region.kind, region.alpha, d, n, Placement::kHit);
                const CallersProblem held = AsCallerHoldsIt(problem);
                kelvani::SolveLimits unlimited;
                kelvani::EngineRegion engine_region = kelvani::RegionOf(
                    d, held.points.data(), kelvani::ExactRisingWeights(held.kind, held.alpha, n, {}), unlimited);
                const std::vector<double> away = engine_region.ScaledPoint(held.objective);
                std::vector<double> direction = away;
                for (double& y : direction) y = -y;
                std::vector<double> vertex(static_cast<std::size_t>(d));
                for (const int threads : {1, 0}) {
                    volatile double sink = 0.0;
                    const double pass = kelvani::WithThreadLimit(threads, [&] {
                        return MinimumSeconds(repeats, [&] { sink = sink + ReadPass(held.points, d); });
                    });
                    const double call = kelvani::WithThreadLimit(threads, [&] {
                        double least = 1e300;
                        for (int r = 0; r < repeats; ++r) {
                            sink = sink + engine_region.oracle.Lowest(away.data(), vertex.data());
                            least = std::min(least, MinimumSeconds(1, [&] {
                                sink = sink + engine_region.oracle.Lowest(direction.data(), vertex.data());
                            }));
                        }
                        return least;
                    });
                    int calls = 0;
                    const double solve = kelvani::WithThreadLimit(threads, [&] {
                        return MinimumSeconds(repeats, [&] { calls = SolveInMemory(held).oracle_calls; });
                    });
                    char row[320];
                    std::snprintf(row, sizeof row, "| %s | %d | %d | %s | %.3g | %.3g | %.2f | %.3g | %d | %.0f |",
                                  region.kind.c_str(), d, n, threads == 1 ? "1" : "all", 1e3 * pass, 1e3 * call,
                                  call / pass, 1e3 * solve, calls, 1e6 * (solve - calls * call) / calls);
                    std::cout << row << std::endl;
                }
            }
        }
    }
    return 0;
}
