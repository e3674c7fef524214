// Whole solves side by side with an LP peer over a grid of region kinds, dimensions and cloud sizes.
//
//   kelvani_grid_driver [--budget SECONDS] [--repeats R] [--dims 2,3,5] [--sizes 100,1000,...]
//                       [--kinds zonoid,ECH,ECH*,geometrical]
//
// Every cell is one generated problem whose objective ray enters the region. Kelvani builds its engine
// and solves it in memory; the peer solves the same data and weights as a linear program: GLPK on the
// dual over the region's vertices by column generation, each pricing step one sort of the projections
// (tests/support/lp_oracle.h). Each prints the median of up to R runs; a side whose first run does not
// finish within the budget is capped. The table is Markdown, one row per cell as it finishes.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "bench/allocation_meter.h"
#include "bench/bench_problem.h"
#include "bench/budgeted_run.h"
#include "support/lp_oracle.h"

namespace {

using namespace kelvani::bench;
using Clock = std::chrono::steady_clock;

struct Region {
    std::string kind;
    float alpha;
};

const std::vector<Region> kRegions = {{"zonoid", 0.5f}, {"ECH", 0.1f}, {"ECH*", 0.5f}, {"geometrical", 0.9f}};

// The target: Kelvani's median at most this share of the peer's.
constexpr double kTargetRatio = 0.1;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One solve; with `metered`, its peak memory too (counting slows a solve down, so timed runs do
// without it).
Sample MeasureKelvani(const RandomProblem& problem, bool metered) {
    if (metered) StartAllocationMetering();
    const Clock::time_point start = Clock::now();
    const kelvani::SolveOutcome outcome = SolveInMemory(problem);
    Sample sample;
    sample.seconds = Seconds(start);
    if (metered) sample.peak_bytes = StopAllocationMetering();
    sample.passes = outcome.passes;
    sample.status = outcome.status;
    for (std::size_t i = 0; i < outcome.x.size(); ++i) sample.value += double{problem.objective[i]} * outcome.x[i];
    return sample;
}

Sample MeasurePeer(const kelvani::testsupport::LpProblem& lp) {
    const Clock::time_point start = Clock::now();
    const kelvani::testsupport::LpAnswer answer = kelvani::testsupport::SolveByColumnGeneration(lp);
    Sample sample;
    sample.seconds = Seconds(start);
    sample.status = answer.status == kelvani::testsupport::LpStatus::kOptimal ? kelvani::kOptimal
                    : answer.status == kelvani::testsupport::LpStatus::kUnlimited ? kelvani::kUnlimited
                                                                                   : kelvani::kNoSolution;
    sample.value = answer.value;
    return sample;
}

std::string Cell(const BudgetedRuns& runs, double budget) {
    char text[64];
    if (runs.capped) {
        std::snprintf(text, sizeof text, "> %g (capped)", budget);
    } else if (!runs.failure.empty()) {
        std::snprintf(text, sizeof text, "failed");
    } else {
        std::snprintf(text, sizeof text, "%.4g", MedianSeconds(runs.samples));
    }
    return text;
}

// Whether both sides found the same optimum (objective values within 1e-4, relative).
bool Agree(const BudgetedRuns& kelvani_runs, const BudgetedRuns& peer_runs) {
    if (kelvani_runs.samples.empty() || peer_runs.samples.empty()) return true;
    const Sample& ours = kelvani_runs.samples.front();
    const Sample& theirs = peer_runs.samples.front();
    return ours.status == theirs.status &&
           std::fabs(ours.value - theirs.value) <= 1e-4 * std::max(1.0, std::fabs(theirs.value));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times Kelvani's whole solves against an LP peer over a grid of problems."};
    double budget = 30.0;
    int repeats = 5;
    std::vector<int> dims = {2, 3, 5};
    std::vector<int> sizes = {100, 1000, 10000, 100000};
    std::vector<std::string> kinds;
    app.add_option("--budget", budget, "seconds each side may spend on one cell")->check(CLI::PositiveNumber);
    app.add_option("--repeats", repeats, "runs per side and cell; the median is printed")->check(CLI::PositiveNumber);
    app.add_option("--dims", dims, "dimensions d")->delimiter(',');
    app.add_option("--sizes", sizes, "cloud sizes n")->delimiter(',');
    app.add_option("--kinds", kinds, "region kinds (of zonoid, ECH, ECH*, geometrical)")->delimiter(',');
    CLI11_PARSE(app, argc, argv);

    std::cout << "| kind | α | d | n | Kelvani median (s) | passes | peak memory (MiB) | LP peer median (s) | "
                 "Kelvani / LP |\n|---|---|---|---|---|---|---|---|---|\n";
    std::vector<std::string> capped, missed, failures;
    for (const Region& region : kRegions) {
        if (!kinds.empty() && std::find(kinds.begin(), kinds.end(), region.kind) == kinds.end()) continue;
        for (int d : dims) {
            for (int n : sizes) {
                const RandomProblem problem = FeasibleProblem(region.kind, region.alpha, d, n);
                const kelvani::testsupport::LpProblem lp = LpPeerProblem(problem);
                const BudgetedRuns ours =
                    RunWithBudget(repeats, budget, [&] { return MeasureKelvani(problem, false); });
                const BudgetedRuns theirs = RunWithBudget(repeats, budget, [&] { return MeasurePeer(lp); });

                char name[96];
                std::snprintf(name, sizeof name, "%s %g, d = %d, n = %d", region.kind.c_str(), region.alpha, d, n);
                char passes[32] = "-";
                char memory[32] = "-";
                if (!ours.samples.empty()) {
                    std::snprintf(passes, sizeof passes, "%d", ours.samples.front().passes);
                    const BudgetedRuns metered =
                        RunWithBudget(1, 2 * budget, [&] { return MeasureKelvani(problem, true); });
                    if (!metered.samples.empty()) {
                        std::snprintf(memory, sizeof memory, "%.2f", metered.samples.front().peak_bytes / 1048576.0);
                    }
                }
                char ratio[48] = "-";
                const bool both = !ours.samples.empty() && !theirs.samples.empty();
                if (both) {
                    const double share = MedianSeconds(ours.samples) / MedianSeconds(theirs.samples);
                    std::snprintf(ratio, sizeof ratio, "%.3g", share);
                    if (share > kTargetRatio) missed.push_back(std::string(name) + " (" + ratio + ")");
                } else if (ours.capped && !theirs.capped) {
                    std::snprintf(ratio, sizeof ratio, "> %.3g", budget / MedianSeconds(theirs.samples));
                    missed.push_back(std::string(name) + " (" + ratio + ", Kelvani capped)");
                }
                if (ours.capped) capped.push_back(std::string(name) + ": Kelvani");
                if (theirs.capped) capped.push_back(std::string(name) + ": LP peer");
                if (!ours.failure.empty()) failures.push_back(std::string(name) + ": Kelvani: " + ours.failure);
                if (!theirs.failure.empty()) failures.push_back(std::string(name) + ": LP peer: " + theirs.failure);
                if (!Agree(ours, theirs)) failures.push_back(std::string(name) + ": the two optima differ");

                std::cout << "| " << region.kind << " | " << region.alpha << " | " << d << " | " << n << " | "
                          << Cell(ours, budget) << " | " << passes << " | " << memory << " | " << Cell(theirs, budget)
                          << " | " << ratio << " |" << std::endl;
            }
        }
    }

    const auto list = [](const char* title, const std::vector<std::string>& lines) {
        std::cout << "\n" << title << (lines.empty() ? " none\n" : "\n");
        for (const std::string& line : lines) std::cout << "- " << line << "\n";
    };
    list("Cells where Kelvani is slower than 0.1 x the LP peer:", missed);
    list("Capped cells:", capped);
    list("Failed runs and disagreements:", failures);
    return failures.empty() ? 0 : 1;
}
