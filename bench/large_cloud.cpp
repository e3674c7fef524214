// Whole solves of large clouds in memory: their time and the solve's own memory against the data's.
//
//   kelvani_large_cloud [--sizes 10000000,100000000] [--dims 3] [--repeats 3]
//                       [--kinds zonoid,ECH,ECH*,geometrical] [--cases hit,miss,inside]
//
// Each cloud is the grid's (bench_problem.h), drawn straight into the caller's array of doubles. Every
// case is solved through kelvani_solve on all cores: the minimum time of the repeats, the oracle calls,
// and, from one further run, the most memory the solve held through operator new beyond the caller's
// arrays (allocation_meter.h), as a share of the data's n * d doubles. The output is Markdown.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "bench/allocation_meter.h"
#include "bench/bench_problem.h"

namespace {

using namespace kelvani::bench;
using Clock = std::chrono::steady_clock;


struct Case {
    std::string name;
    Placement placement;
};
const std::vector<Case> kCases = {{"hit", Placement::kHit}, {"miss", Placement::kMiss}, {"inside", Placement::kAround}};

template <typename Named>
bool Chosen(const std::vector<std::string>& names, const Named& name) {
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times whole solves of large clouds and meters the solve's own memory."};
    std::vector<int> sizes = {10000000, 100000000};
    std::vector<int> dims = {3};
    std::vector<std::string> kind_names;
    std::vector<std::string> case_names;
    int repeats = 3;
    app.add_option("--sizes", sizes, "cloud sizes n")->delimiter(',')->check(CLI::PositiveNumber);
    app.add_option("--dims", dims, "dimensions d")->delimiter(',')->check(CLI::PositiveNumber);
    app.add_option("--kinds", kind_names, "region kinds (of zonoid, ECH, ECH*, geometrical)")->delimiter(',');
    app.add_option("--cases", case_names, "cases (of hit, miss, inside)")->delimiter(',');
    app.add_option("--repeats", repeats, "timed solves of each case; the minimum is printed")->check(CLI::PositiveNumber);
    CLI11_PARSE(app, argc, argv);

    std::cout << "| kind | d | n | case | status | seconds (min of " << repeats
              << ") | oracle calls | solve's own peak (MiB) | data (MiB) | own / data |\n"
                 "|---|---|---|---|---|---|---|---|---|---|\n";
    for (const int d : dims) {
        for (const int n : sizes) {
            for (const Case& c : kCases) {
                if (!Chosen(case_names, c.name)) continue;
                CallersProblem held = PlacedCallersProblem("zonoid", 0.5f, d, n, c.placement);
                const double data_mib = static_cast<double>(held.points.size() * sizeof(double)) / 1048576.0;
                for (const BenchRegion& region : kBenchRegions) {
                    if (!Chosen(kind_names, region.kind)) continue;
                    held.kind = region.kind;
                    held.alpha = AlphaAsWritten(region.alpha);
                    double best = 1e300;
                    kelvani::Outcome outcome;
                    for (int r = 0; r < repeats; ++r) {
                        const Clock::time_point start = Clock::now();
                        outcome = SolveInMemory(held);
                        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
                    }
                    StartAllocationMetering();
                    SolveInMemory(held);
                    const double own_mib = static_cast<double>(StopAllocationMetering()) / 1048576.0;
                    char row[256];
                    std::snprintf(row, sizeof row, "| %s | %d | %d | %s | %s | %.3g | %d | %.1f | %.1f | %.2f |",
                                  region.kind.c_str(), d, n, c.name.c_str(), kelvani::StatusName(outcome.status), best,
                                  outcome.oracle_calls, own_mib, data_mib, own_mib / data_mib);
                    std::cout << row << std::endl;
                }
            }
        }
    }
    return 0;
}
