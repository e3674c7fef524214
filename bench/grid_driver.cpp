// Whole solves side by side with two LP peers over a grid of region kinds, dimensions, cloud sizes and
// placements of the cloud.
//
//   kelvani_grid_driver [--budget SECONDS] [--repeats R] [--dims 2,3,5]
//                       [--sizes 100,1000,10000,100000,1000000] [--large-dims 3]
//                       [--wide-dims 12,20,40] [--wide-size 100000] [--no-wide]
//                       [--kinds zonoid,ECH,ECH*,geometrical] [--cases hit,miss,inside]
//                       [--walk-max-n N]
//
// A cell is one region kind, d and n; sizes of 10^6 points and more run only at the dimensions
// --large-dims names, and the dimensions --wide-dims names run at --wide-size points only, as rows of
// their own. Each cell has up to three cases, one generated problem each (bench_problem.h): a cloud
// the objective ray enters (hit: an optimum), one beside the ray (miss: unlimited) and one around the
// origin (inside: no solution, as b = 1). Every case is timed for
//
//   - Kelvani's exact method on all cores and on one thread (kelvani_solve on the caller's arrays, built
//     beforehand as the peers' problems are), with its support-oracle calls that passed over every
//     point, those answered from part of the cloud (sample calls) and, from one further metered run,
//     its peak memory (the caller's arrays counted);
//   - Kelvani's walk method on all cores, up to n = --walk-max-n (the walk is slow on large clouds);
//   - the peer: GLPK on the dual over the region's vertices by column generation as a competent user
//     writes it (fair_peer.h: the points in one flat array, the weights sorted once a solve, buffers
//     reused, each pricing a selection of the weighted ranks and a sort of those alone),
//     single-threaded, on the engine's data and weights;
//   - the old peer: the same column generation with the judge's pricing (tests/support/lp_oracle.h:
//     one sort of every projection at each step, on a normalised copy of the problem), for reference.
//
// Each side prints the median of up to R samples, taken round by round (one sample of every side a
// round, so that all sides meet the machine in the same state); a sample shorter than 20 ms is the
// mean of as many warm runs as fill 20 ms. A side whose first sample does not finish within the budget
// is capped (budgeted_run.h). The peers' status must be the one the placement makes, the two peers must
// agree (the same status, c . x within 1e-6 relative when optimal), and every Kelvani side must agree
// with the peer: the same status, and c . x within 1e-6 relative when optimal (1e-4 for the walk's
// single-precision answers); a row that does not is marked and listed at the end. So are the cells
// that miss their targets against the peer: all cores at most 0.7, 0.3, 0.1 and 0.05 times the peer at
// n = 10^2, 10^3, 10^4 and 10^5 and more, one thread at most 0.15 times the peer from n = 10^5 up, and
// for the --wide-dims rows at most 10 d oracle calls. The output is Markdown: one
// table row per case as it finishes, then the geometric means of the ratios per n, then the lists.
#include <sched.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/allocation_meter.h"
#include "bench/bench_problem.h"
#include "bench/budgeted_run.h"
#include "bench/fair_peer.h"
#include "engine/solve/thread_limit.h"
#include "support/lp_oracle.h"

namespace {

using namespace kelvani::bench;
using Clock = std::chrono::steady_clock;

struct Case {
    std::string name;
    Placement placement;
    int expected;  // the status the placement makes
};

const std::vector<Case> kCases = {{"hit", Placement::kHit, kelvani::kOptimal},
                                  {"miss", Placement::kMiss, kelvani::kUnlimited},
                                  {"inside", Placement::kAround, kelvani::kNoSolution}};

// Clouds of this many points and more run only at the dimensions --large-dims names.
constexpr int kLargeSize = 1000000;

// The most Kelvani's median on all cores may be as a share of the peer's, by cloud size.
double TargetRatio(int n) {
    if (n >= 100000) return 0.05;
    if (n >= 10000) return 0.1;
    if (n >= 1000) return 0.3;
    return 0.7;
}

// The same for one thread, which has a target from this size up.
constexpr int kOneThreadTargetSize = 100000;
constexpr double kOneThreadTarget = 0.15;

// The most oracle calls a wide row (d in the tens) may take, per dimension.
constexpr int kWideCallsPerDimension = 10;

// Optimal values agree when within this share of the peer's: the exact solve's, and the walk's, whose
// answers carry single-precision arithmetic (they are certified to 1e-5 of the exact optimum).
constexpr double kValueTolerance = 1e-6;
constexpr double kWalkValueTolerance = 1e-4;

using kelvani::StatusName;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The cores this process may run on, which is what the library's threads use by default.
int Cores() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// Runs shorter than this are timed as the mean of enough further runs to fill it: the clock cannot
// time one solve of a small cloud well, and the first run in a fresh measuring process pays for
// starting the library's threads.
constexpr double kShortRun = 0.02;

// One sample of `once`: its first run's answer, timed as above.
Sample Timed(const std::function<Sample()>& once) {
    Sample sample = once();
    if (sample.seconds >= kShortRun) return sample;
    const Clock::time_point start = Clock::now();
    int runs = 0;
    do {
        once();
        ++runs;
    } while (Seconds(start) < kShortRun);
    sample.seconds = Seconds(start) / runs;
    return sample;
}

Sample SampleOf(const kelvani::Outcome& outcome, const RandomProblem& problem) {
    Sample sample;
    sample.passes = outcome.passes;
    sample.oracle_calls = outcome.oracle_calls;
    sample.sample_calls = outcome.sample_calls;
    sample.status = outcome.status;
    for (std::size_t i = 0; i < outcome.x.size(); ++i) sample.value += double{problem.objective[i]} * outcome.x[i];
    return sample;
}

// One solve by `method` on at most `threads` threads (0: all cores) of the problem as its caller holds
// it, built beforehand as the peer's problem is.
Sample MeasureKelvani(const RandomProblem& problem, const CallersProblem& held, kelvani::SolveMethod method,
                      int threads) {
    const Clock::time_point start = Clock::now();
    const kelvani::Outcome outcome = kelvani::WithThreadLimit(threads, [&] { return SolveInMemory(held, method); });
    const double seconds = Seconds(start);
    Sample sample = SampleOf(outcome, problem);
    sample.seconds = seconds;
    return sample;
}

// The peak memory of one exact solve on all cores, the caller's arrays built inside the count (counting
// slows a solve down, so timed runs do without it).
Sample MeterKelvani(const RandomProblem& problem) {
    StartAllocationMetering();
    const kelvani::Outcome outcome = SolveInMemory(problem, kelvani::SolveMethod::kExact);
    const std::size_t peak = StopAllocationMetering();
    Sample sample = SampleOf(outcome, problem);
    sample.peak_bytes = peak;
    return sample;
}

template <typename Problem, typename Solver>
Sample MeasurePeer(const Problem& lp, const Solver& solve) {
    const Clock::time_point start = Clock::now();
    const kelvani::testsupport::LpAnswer answer = solve(lp);
    Sample sample;
    sample.seconds = Seconds(start);
    sample.status = answer.status == kelvani::testsupport::LpStatus::kOptimal     ? kelvani::kOptimal
                    : answer.status == kelvani::testsupport::LpStatus::kUnlimited ? kelvani::kUnlimited
                                                                                  : kelvani::kNoSolution;
    sample.value = answer.value;
    return sample;
}

// One timed side of a case; not run when skipped.
struct Side {
    std::string name;
    bool run = false;
    BudgetedRuns runs;

    bool timed() const { return run && !runs.samples.empty(); }
    double median() const { return MedianSeconds(runs.samples); }
};

Side Measure(const std::string& name, int repeats, double budget, const std::function<Sample()>& measure) {
    return Side{name, true, RunWithBudget(repeats, budget, measure)};
}

struct TimedSide {
    std::string name;
    std::function<Sample()> measure;
};

// The sides of one case, measured round by round: one sample of every side a round, so that all sides
// meet the machine in the same state (this machine's speed changes for minutes at a time, and sides
// timed one after the other would be timed in different phases of it). Each side has `budget` seconds
// over all its rounds: a further sample is taken only when, at its pace so far, it ends within them, and
// a side whose first sample does not finish within the budget is capped.
std::vector<Side> MeasureInRounds(const std::vector<TimedSide>& timed_sides, int repeats, double budget) {
    std::vector<Side> sides;
    for (const TimedSide& timed : timed_sides) sides.push_back(Side{timed.name, true, {}});
    std::vector<double> spent(timed_sides.size(), 0.0);
    for (int round = 0; round < repeats; ++round) {
        for (std::size_t s = 0; s < timed_sides.size(); ++s) {
            Side& side = sides[s];
            const double left = budget - spent[s];
            if (side.runs.capped || !side.runs.failure.empty() || left <= 0.0) continue;
            if (round > 0 && spent[s] / round > left) continue;
            const Clock::time_point start = Clock::now();
            const BudgetedRuns runs = RunWithBudget(1, left, timed_sides[s].measure);
            spent[s] += Seconds(start);
            side.runs.samples.insert(side.runs.samples.end(), runs.samples.begin(), runs.samples.end());
            side.runs.capped = runs.capped && side.runs.samples.empty();
            side.runs.failure = runs.failure;
        }
    }
    return sides;
}

std::string SecondsText(const Side& side, double budget) {
    char text[64];
    if (!side.run) {
        std::snprintf(text, sizeof text, "-");
    } else if (side.runs.capped) {
        std::snprintf(text, sizeof text, "> %g (capped)", budget);
    } else if (side.runs.samples.empty()) {
        std::snprintf(text, sizeof text, "failed");
    } else {
        std::snprintf(text, sizeof text, "%.3g", side.median());
    }
    return text;
}

// The ratio of two sides' medians: exact when both were timed, else a bound from the budget when one
// of them was capped.
struct Ratio {
    enum Kind { kNone, kExact, kAtLeast, kAtMost } kind = kNone;
    double value = 0.0;

    std::string Text() const {
        char text[32];
        switch (kind) {
            case kNone:
                return "-";
            case kExact:
                std::snprintf(text, sizeof text, "%.3g", value);
                return text;
            case kAtLeast:
                std::snprintf(text, sizeof text, "> %.3g", value);
                return text;
            case kAtMost:
                std::snprintf(text, sizeof text, "< %.3g", value);
                return text;
        }
        return "-";
    }

    // Whether the ratio is not shown to be within `target`: a capped Kelvani side always misses (the
    // peer finished within the budget, so the ratio exceeds 1), a capped peer only when its bound
    // does not show the target met.
    bool Misses(double target) const {
        return kind == kAtLeast || ((kind == kExact || kind == kAtMost) && value > target);
    }
};

Ratio RatioOf(const Side& ours, const Side& peer, double budget) {
    Ratio ratio;
    if (ours.timed() && peer.timed()) {
        ratio = {Ratio::kExact, ours.median() / peer.median()};
    } else if (ours.run && ours.runs.capped && peer.timed()) {
        ratio = {Ratio::kAtLeast, budget / peer.median()};
    } else if (ours.timed() && peer.run && peer.runs.capped) {
        ratio = {Ratio::kAtMost, ours.median() / budget};
    }
    return ratio;
}

// What is wrong with a case's answers, one line each: the peers' status against the placement's, the
// peer against the old peer, and every run of every Kelvani side against the peer (against the old
// peer when the peer has no answer, against the placement when neither has). Failed runs are listed
// too.
std::vector<std::string> Disagreements(const Case& c, const Side& peer, const Side& old_peer,
                                       const std::vector<const Side*>& ours) {
    std::vector<std::string> lines;
    const auto failure = [&](const Side& side) {
        if (side.run && !side.runs.failure.empty()) lines.push_back(side.name + " failed: " + side.runs.failure);
    };
    failure(peer);
    failure(old_peer);
    for (const Side* side : {&peer, &old_peer}) {
        if (!side->timed()) continue;
        const Sample& answer = side->runs.samples.front();
        if (answer.status != c.expected) {
            lines.push_back(side->name + ": " + StatusName(answer.status) + ", the placement makes " +
                            StatusName(c.expected));
        }
    }
    const Side* judge = peer.timed() ? &peer : old_peer.timed() ? &old_peer : nullptr;
    int reference = judge != nullptr ? judge->runs.samples.front().status : c.expected;
    const double value = judge != nullptr ? judge->runs.samples.front().value : 0.0;
    const auto disagreement = [&](const Side& side, double tolerance) -> std::string {
        char text[200];
        for (const Sample& sample : side.runs.samples) {
            if (sample.status != reference) {
                std::snprintf(text, sizeof text, "%s: %s, %s %s", side.name.c_str(), StatusName(sample.status),
                              judge != nullptr ? judge->name.c_str() : "the placement (no peer answer)",
                              StatusName(reference));
                return text;
            }
            if (reference == kelvani::kOptimal && judge != nullptr &&
                !(std::fabs(sample.value - value) <= tolerance * std::fabs(value))) {
                std::snprintf(text, sizeof text, "%s: c . x = %.12g, %s %.12g (relative %.2g)", side.name.c_str(),
                              sample.value, judge->name.c_str(), value, std::fabs(sample.value - value) / std::fabs(value));
                return text;
            }
        }
        return {};
    };
    if (judge == &peer && old_peer.timed()) {
        const std::string line = disagreement(old_peer, kValueTolerance);
        if (!line.empty()) lines.push_back(line);
    }
    for (const Side* side : ours) {
        failure(*side);
        const std::string line =
            disagreement(*side, side->name.rfind("walk", 0) == 0 ? kWalkValueTolerance : kValueTolerance);
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// The ratios one size gathered, by case, for the geometric means.
struct RatioLog {
    std::vector<double> all_cores;
    std::vector<double> one_thread;
    std::vector<double> all_cores_old;
    int bounded = 0;  // ratios left out as only bounds (a side capped) or missing (a side failed)
};

std::string GeometricMean(const std::vector<double>& values) {
    if (values.empty()) return "-";
    double logs = 0.0;
    for (double v : values) logs += std::log(v);
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", std::exp(logs / static_cast<double>(values.size())));
    return text;
}

template <typename Named>
std::vector<Named> Selected(const std::vector<Named>& all, const std::vector<std::string>& names, const char* what) {
    if (names.empty()) return all;
    std::vector<Named> chosen;
    for (const std::string& name : names) {
        const auto found = std::find_if(all.begin(), all.end(), [&](const Named& item) {
            if constexpr (std::is_same_v<Named, BenchRegion>) {
                return item.kind == name;
            } else {
                return item.name == name;
            }
        });
        if (found == all.end()) throw CLI::ValidationError(std::string("unknown ") + what + " '" + name + "'");
        chosen.push_back(*found);
    }
    return chosen;
}


// One cell of the grid to run: a kind, d and n, and whether it is a wide row (d in the tens).
struct Cell {
    BenchRegion region;
    int d;
    int n;
    bool wide;
};

struct Findings {
    std::map<int, std::map<std::string, RatioLog>> ratios;  // by n, then case (the wide rows apart)
    std::vector<std::string> missed, capped, failures;
};

std::string CallsText(const Side& side) {
    if (!side.timed()) return "-";
    return std::to_string(side.runs.samples.front().oracle_calls);
}

// Times one case of a cell, prints its row and notes what it found.
void RunCase(const Cell& cell, const Case& c, int repeats, double budget, int walk_max_n, Findings& findings) {
    const BenchRegion& region = cell.region;
    const int d = cell.d;
    const int n = cell.n;
    const RandomProblem problem = PlacedProblem(region.kind, region.alpha, d, n, c.placement);
    const CallersProblem held = AsCallerHoldsIt(problem);
    // The peers' problems are built in their own measuring processes: building them runs the
    // library's threads, which a process forked after them would lack.
    std::optional<kelvani::testsupport::LpProblem> old_lp;
    std::optional<FlatLpProblem> flat_lp;
    using kelvani::SolveMethod;
    std::vector<TimedSide> timed_sides = {
        {"exact, all cores", [&] { return Timed([&] { return MeasureKelvani(problem, held, SolveMethod::kExact, 0); }); }},
        {"exact, 1 thread", [&] { return Timed([&] { return MeasureKelvani(problem, held, SolveMethod::kExact, 1); }); }},
        {"peer",
         [&] {
             if (!flat_lp) flat_lp = Flattened(LpPeerProblem(problem));
             return Timed([&] { return MeasurePeer(*flat_lp, SolveByFairColumnGeneration); });
         }},
        {"old peer", [&] {
             if (!old_lp) old_lp = LpPeerProblem(problem);
             return Timed([&] { return MeasurePeer(*old_lp, kelvani::testsupport::SolveByColumnGeneration); });
         }}};
    if (n <= walk_max_n) {
        timed_sides.push_back({"walk, all cores", [&] {
                                   return Timed([&] { return MeasureKelvani(problem, held, SolveMethod::kWalk, 0); });
                               }});
    }
    std::vector<Side> sides = MeasureInRounds(timed_sides, repeats, budget);
    const Side& all_cores = sides[0];
    const Side& one_thread = sides[1];
    const Side& peer = sides[2];
    const Side& old_peer = sides[3];
    const Side walk = n <= walk_max_n ? sides[4] : Side{"walk, all cores", false, {}};
    Side metered{"exact, metered", false, {}};
    if (all_cores.timed()) {
        metered = Measure("exact, metered", 1, 2 * budget, [&] { return MeterKelvani(problem); });
    }

    char name[112];
    std::snprintf(name, sizeof name, "%s %g, d = %d, n = %d, %s", region.kind.c_str(), region.alpha, d, n, c.name.c_str());
    char memory[32] = "-";
    if (metered.timed()) std::snprintf(memory, sizeof memory, "%.2f", metered.runs.samples.front().peak_bytes / 1048576.0);
    const std::string sample_calls = all_cores.timed() ? std::to_string(all_cores.runs.samples.front().sample_calls) : "-";

    const Ratio all_ratio = RatioOf(all_cores, peer, budget);
    const Ratio one_ratio = RatioOf(one_thread, peer, budget);
    const Ratio old_ratio = RatioOf(all_cores, old_peer, budget);
    if (!cell.wide) {
        RatioLog& log = findings.ratios[n][c.name];
        if (all_ratio.kind == Ratio::kExact) log.all_cores.push_back(all_ratio.value);
        if (one_ratio.kind == Ratio::kExact) log.one_thread.push_back(one_ratio.value);
        if (old_ratio.kind == Ratio::kExact) log.all_cores_old.push_back(old_ratio.value);
        if (all_ratio.kind != Ratio::kExact || one_ratio.kind != Ratio::kExact) ++log.bounded;
    }

    std::vector<std::string> misses;
    char target[64];
    if (cell.wide) {
        const int most_calls = kWideCallsPerDimension * d;
        if (all_cores.timed() && all_cores.runs.samples.front().oracle_calls > most_calls) {
            std::snprintf(target, sizeof target, " (target %d)", most_calls);
            misses.push_back("oracle calls " + CallsText(all_cores) + target);
        }
    } else {
        if (all_ratio.Misses(TargetRatio(n))) {
            std::snprintf(target, sizeof target, " (target %g)", TargetRatio(n));
            misses.push_back("all cores / peer " + all_ratio.Text() + target);
        }
        if (n >= kOneThreadTargetSize && one_ratio.Misses(kOneThreadTarget)) {
            std::snprintf(target, sizeof target, " (target %g)", kOneThreadTarget);
            misses.push_back("1 thread / peer " + one_ratio.Text() + target);
        }
    }
    const bool judged = cell.wide ? all_cores.timed() : all_ratio.kind != Ratio::kNone;
    for (const std::string& miss : misses) findings.missed.push_back(std::string(name) + ": " + miss);

    const std::vector<const Side*> kelvani_sides = {&all_cores, &one_thread, &metered, &walk};
    for (const Side* side : kelvani_sides) {
        if (side->run && side->runs.capped) findings.capped.push_back(std::string(name) + ": " + side->name);
    }
    for (const Side* side : {&peer, &old_peer}) {
        if (side->runs.capped) findings.capped.push_back(std::string(name) + ": " + side->name);
    }
    const std::vector<std::string> wrong = Disagreements(c, peer, old_peer, kelvani_sides);
    for (const std::string& line : wrong) findings.failures.push_back(std::string(name) + ": " + line);

    const Side& answered = peer.timed() ? peer : old_peer;
    const std::string status = answered.timed() ? StatusName(answered.runs.samples.front().status) : "?";
    const char* targets = !misses.empty() ? "✗ missed" : judged ? "met" : "-";
    const char* agrees = !wrong.empty() ? "✗" : answered.timed() ? "yes" : "(no peer answer)";
    std::cout << "| " << region.kind << " | " << region.alpha << " | " << d << " | " << n << " | " << c.name << " | "
              << status << " | " << SecondsText(all_cores, budget) << " | " << SecondsText(one_thread, budget) << " | "
              << CallsText(all_cores) << " | " << sample_calls << " | " << memory << " | " << SecondsText(walk, budget)
              << " | " << SecondsText(peer, budget) << " | " << SecondsText(old_peer, budget) << " | "
              << all_ratio.Text() << " | " << one_ratio.Text() << " | " << old_ratio.Text() << " | " << targets
              << " | " << agrees << " |" << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times Kelvani's whole solves against two LP peers over a grid of problems."};
    double budget = 30.0;
    int repeats = 5;
    std::vector<int> dims = {2, 3, 5};
    std::vector<int> sizes = {100, 1000, 10000, 100000, 1000000};
    std::vector<int> large_dims = {3};
    std::vector<int> wide_dims = {12, 20, 40};
    int wide_size = 100000;
    std::vector<std::string> kind_names;
    std::vector<std::string> case_names;
    int walk_max_n = 10000;
    app.add_option("--budget", budget, "seconds each side may spend on one case")->check(CLI::PositiveNumber);
    app.add_option("--repeats", repeats, "runs per side and case; the median is printed")->check(CLI::PositiveNumber);
    app.add_option("--dims", dims, "dimensions d")->delimiter(',')->check(CLI::PositiveNumber);
    app.add_option("--sizes", sizes, "cloud sizes n")->delimiter(',')->check(CLI::PositiveNumber);
    app.add_option("--large-dims", large_dims, "the dimensions at which sizes of 10^6 points and more run")
        ->delimiter(',')
        ->check(CLI::PositiveNumber);
    app.add_option("--wide-dims", wide_dims,
                   "dimensions run at --wide-size points only, as rows of their own")
        ->delimiter(',')
        ->check(CLI::PositiveNumber);
    bool no_wide = false;
    app.add_flag("--no-wide", no_wide, "leave the --wide-dims rows out");
    app.add_option("--wide-size", wide_size, "the cloud size of the --wide-dims rows")->check(CLI::PositiveNumber);
    app.add_option("--kinds", kind_names, "region kinds (of zonoid, ECH, ECH*, geometrical)")->delimiter(',');
    app.add_option("--cases", case_names, "cases (of hit, miss, inside)")->delimiter(',');
    app.add_option("--walk-max-n", walk_max_n, "the largest n the walk method is timed at");
    CLI11_PARSE(app, argc, argv);
    std::vector<BenchRegion> regions;
    std::vector<Case> cases;
    try {
        regions = Selected(kBenchRegions, kind_names, "region kind");
        cases = Selected(kCases, case_names, "case");
    } catch (const CLI::Error& error) {
        return app.exit(error);
    }
    std::sort(sizes.begin(), sizes.end());

    std::vector<Cell> cells;
    for (const BenchRegion& region : regions) {
        for (int d : dims) {
            for (int n : sizes) {
                if (n >= kLargeSize && std::find(large_dims.begin(), large_dims.end(), d) == large_dims.end()) continue;
                cells.push_back({region, d, n, false});
            }
        }
    }
    for (const BenchRegion& region : regions) {
        for (int d : wide_dims) {
            if (!no_wide) cells.push_back({region, d, wide_size, true});
        }
    }

    std::cout << "Medians of up to " << repeats << " samples, at most " << budget
              << " s per side and case; all cores = " << Cores() << ".\n\n"
              << "| kind | α | d | n | case | status | exact, all cores (s) | exact, 1 thread (s) | oracle calls | "
                 "sample calls | peak memory (MiB) | walk, all cores (s) | LP peer (s) | old peer (s) | "
                 "all cores / peer | 1 thread / peer | all cores / old peer | targets | agrees |\n"
                 "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    Findings findings;
    for (const Cell& cell : cells) {
        for (const Case& c : cases) RunCase(cell, c, repeats, budget, walk_max_n, findings);
    }

    std::cout << "\nGeometric means of the ratios to the peers (over the cases timed on both sides, the rows of "
                 "--wide-dims left out):\n\n"
                 "| n | case | all cores / peer | 1 thread / peer | all cores / old peer | left out (a side capped "
                 "or failed) |\n"
                 "|---|---|---|---|---|---|\n";
    for (const auto& [n, by_case] : findings.ratios) {
        RatioLog every;
        for (const Case& c : cases) {
            const auto found = by_case.find(c.name);
            if (found == by_case.end()) continue;
            const RatioLog& log = found->second;
            std::cout << "| " << n << " | " << c.name << " | " << GeometricMean(log.all_cores) << " | "
                      << GeometricMean(log.one_thread) << " | " << GeometricMean(log.all_cores_old) << " | "
                      << log.bounded << " |\n";
            every.all_cores.insert(every.all_cores.end(), log.all_cores.begin(), log.all_cores.end());
            every.one_thread.insert(every.one_thread.end(), log.one_thread.begin(), log.one_thread.end());
            every.all_cores_old.insert(every.all_cores_old.end(), log.all_cores_old.begin(), log.all_cores_old.end());
            every.bounded += log.bounded;
        }
        if (cases.size() > 1) {
            std::cout << "| " << n << " | all | " << GeometricMean(every.all_cores) << " | "
                      << GeometricMean(every.one_thread) << " | " << GeometricMean(every.all_cores_old) << " | "
                      << every.bounded << " |\n";
        }
    }

    const auto list = [](const char* title, const std::vector<std::string>& lines) {
        std::cout << "\n" << title << (lines.empty() ? " none\n" : "\n\n");
        for (const std::string& line : lines) std::cout << "- " << line << "\n";
    };
    list("Cases that miss a target:", findings.missed);
    list("Capped sides:", findings.capped);
    list("Failed runs and disagreements:", findings.failures);
    return findings.failures.empty() ? 0 : 1;
}
