// Records the regression corpus: generated problems whose outcome the LP oracle confirms, each as a
// problem file with the files a solve of it leaves (report and, for d = 3, the visualisation files).
//
//   kelvani_record_corpus OUT_FOLDER [--count N] [--first INDEX] [--seed S] [--min-dimension D]
//                         [--max-dimension D] [--max-small-points N] [--large-share P]
//                         [--min-large-points N] [--max-large-points N] [--grid-share P]
//                         [--max-solve-seconds T]
//
// The defaults record the first problems of tests/regression/corpus. Problems are named from --first
// upward, so a second batch with other settings extends a corpus without renaming the first. The
// corpus test then requires every later build to leave exactly the same bytes. Only problems that the
// solve answers the way the independent oracle does are kept, so the corpus pins right answers.
// --max-solve-seconds passes over problems whose solve takes longer, to keep the corpus test quick.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/region_check.h"
#include "kelvani/kelvani.h"
#include "kelvani/process_ag.h"
#include "regression/corpus_files.h"
#include "support/lp_oracle.h"
#include "support/random_problems.h"
#include "support/report_text.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvani::testsupport;

// The oracle's verdict on the problem, with the weights the engine derives for it.
LpAnswer Oracle(const RandomProblem& problem) {
    const int n = static_cast<int>(problem.points.size());
    kelvani::CheckRegion(problem.kind, problem.alpha, problem.dimension, n, 0);
    const ProcessAg engine(problem.kind, problem.alpha, problem.dimension, n, problem.points, {});
    LpProblem lp;
    lp.dimension = problem.dimension;
    lp.objective.assign(problem.objective.begin(), problem.objective.end());
    lp.rhs = problem.rhs;
    for (const Point& p : engine.data) lp.points.emplace_back(p.coordinates.begin(), p.coordinates.end());
    lp.weights.assign(engine.weights.begin(), engine.weights.end());
    return SolveByColumnGeneration(lp);
}

// Whether the report in the current folder states the oracle's outcome.
bool Agrees(const RandomProblem& problem, const LpAnswer& truth) {
    const std::string report = kelvani::testing::TempFolder::Read("slp-WMTR.dat");
    if (truth.status == LpStatus::kUnlimited) return report == "The solution is unlimited";
    if (truth.status == LpStatus::kNoSolution) return report == "No solution";
    const std::vector<double> x = kelvani::testing::ReportedSolution(report);
    if (x.size() != problem.objective.size()) return false;
    double value = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) value += problem.objective[i] * x[i];
    return std::fabs(value - truth.value) <= 1e-4 * std::max(1.0, std::fabs(truth.value));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Records generated problems that the LP oracle confirms, with the files their solves leave."};
    std::string out_text;
    int wanted = 120;
    int first = 0;
    std::uint64_t seed = 20261222;
    GeneratorOptions options;
    options.max_dimension = 5;
    options.max_small_points = 40;
    options.large_share = 0.0;
    options.flat_share = 0.0;  // lower-dimensional clouds end in an error, which the corpus does not pin
    app.add_option("out", out_text, "folder that receives NNNN.txt and NNNN/")->required();
    app.add_option("--count", wanted, "problems to record")->check(CLI::PositiveNumber);
    app.add_option("--first", first, "index of the first problem's name")->check(CLI::NonNegativeNumber);
    app.add_option("--seed", seed, "seed of the problem generator");
    app.add_option("--min-dimension", options.min_dimension)->check(CLI::Range(1, 16));
    app.add_option("--max-dimension", options.max_dimension)->check(CLI::Range(1, 16));
    app.add_option("--max-small-points", options.max_small_points)->check(CLI::PositiveNumber);
    app.add_option("--large-share", options.large_share, "share of clouds with min ... max large points")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--min-large-points", options.min_large_points)->check(CLI::PositiveNumber);
    app.add_option("--max-large-points", options.max_large_points)->check(CLI::PositiveNumber);
    app.add_option("--grid-share", options.grid_share, "share of integer-grid clouds")->check(CLI::Range(0.0, 1.0));
    double max_solve_seconds = 0.0;
    app.add_option("--max-solve-seconds", max_solve_seconds, "pass over problems whose solve takes longer (0: none)")
        ->check(CLI::NonNegativeNumber);
    CLI11_PARSE(app, argc, argv);

    const fs::path out = fs::absolute(out_text);
    fs::create_directories(out);
    ProblemGenerator generator(seed, options);
    int kept = 0;
    for (int tried = 0; kept < wanted && tried < 20 * wanted; ++tried) {
        const RandomProblem problem = generator.Next();
        const std::string name = kelvani::regression::CorpusName(first + kept);
        kelvani::testing::TempFolder folder;
        WriteProblemFile(problem, (folder.path() / "problem.txt").string());
        LpAnswer truth;
        try {
            truth = Oracle(problem);
        } catch (const std::exception&) {
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        const int code = kelvani::regression::SolveProblemFile(folder.path() / "problem.txt");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (code != KELVANI_SOLVED || !Agrees(problem, truth)) continue;
        if (max_solve_seconds > 0.0 && took.count() > max_solve_seconds) {
            std::cout << "passed over (" << took.count() << " s): " << problem.Describe() << "\n";
            continue;
        }

        fs::copy_file(folder.path() / "problem.txt", out / (name + ".txt"), fs::copy_options::overwrite_existing);
        fs::create_directories(out / name);
        for (const char* file : kelvani::regression::kOutputFiles) {
            if (fs::exists(folder.path() / file)) {
                fs::copy_file(folder.path() / file, out / name / file, fs::copy_options::overwrite_existing);
            }
        }
        std::cout << name << ": " << problem.Describe() << "\n";
        ++kept;
    }
    std::cout << kept << " problems recorded in " << out << "\n";
    return kept == wanted ? 0 : 1;
}
