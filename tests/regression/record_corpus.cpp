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
//
//   kelvani_record_corpus OUT_FOLDER --refresh
//
// re-solves every problem of an existing corpus and, where the files differ, records the new ones if
// the oracle confirms the new outcome (after a deliberate change to how uncertified walks are repaired,
// say); a problem whose new outcome the oracle does not confirm is reported and left as it was.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/region/region_check.h"
#include "kelvani/legacy/input_ag.h"
#include "kelvani/kelvani.h"
#include "kelvani/legacy/process_ag.h"
#include "regression/corpus_files.h"
#include "support/lp_oracle.h"
#include "support/random_problems.h"
#include "support/report_text.h"
#include "support/temp_folder.h"
#include "support/oracle_problem.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvani::testsupport;

// The oracle's verdict on the problem, with the weights the engine derives for it.
LpAnswer Oracle(const RandomProblem& problem) {
    const int n = static_cast<int>(problem.points.size());
    kelvani::CheckRegion(problem.kind, problem.alpha, problem.dimension, n, 0);
    const ProcessAg engine(problem.kind, problem.alpha, problem.dimension, n, problem.points, {});
    return SolveByColumnGeneration(OracleProblemOf(engine, problem.objective, problem.rhs));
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

// Copies the files the solve left in the current folder into `expected`, and removes recorded ones it
// did not leave.
void Record(const fs::path& expected) {
    fs::create_directories(expected);
    for (const char* file : kelvani::regression::kOutputFiles) {
        if (fs::exists(file)) {
            fs::copy_file(file, expected / file, fs::copy_options::overwrite_existing);
        } else {
            fs::remove(expected / file);
        }
    }
}

bool SameFiles(const fs::path& expected) {
    for (const char* file : kelvani::regression::kOutputFiles) {
        if (fs::exists(file) != fs::exists(expected / file)) return false;
        if (fs::exists(file) &&
            kelvani::testing::TempFolder::Read(file) != kelvani::testing::TempFolder::Read(expected / file)) {
            return false;
        }
    }
    return true;
}

// The problem of a problem file, read as the library reads it.
RandomProblem ReadProblem(const fs::path& file) {
    InputAg input;
    std::string folder = file.parent_path().string() + "/";
    std::string name = file.filename().string();
    std::vector<char> buffer(folder.begin(), folder.end());
    buffer.resize(folder.size() + name.size() + 1, '\0');
    input.Receive(name.data(), buffer.data());
    RandomProblem problem;
    problem.dimension = input.dimension;
    problem.objective = input.objective;
    problem.rhs = input.rhs;
    problem.kind = input.region_kind;
    problem.alpha = input.region_param;
    problem.points = input.data;
    return problem;
}

// Re-solves every problem of the corpus in `out`; returns the number whose new files the oracle does
// not confirm.
int Refresh(const fs::path& out) {
    std::vector<fs::path> problems;
    for (const auto& entry : fs::directory_iterator(out)) {
        if (entry.path().extension() == ".txt") problems.push_back(entry.path());
    }
    std::sort(problems.begin(), problems.end());
    int refused = 0;
    for (const fs::path& file : problems) {
        kelvani::testing::TempFolder folder;
        const int code = kelvani::regression::SolveProblemFile(file);
        const fs::path expected = out / file.stem();
        if (code == KELVANI_SOLVED && SameFiles(expected)) continue;
        const RandomProblem problem = ReadProblem(file);
        if (code == KELVANI_SOLVED && Agrees(problem, Oracle(problem))) {
            Record(expected);
            std::cout << "refreshed " << file.stem().string() << "\n";
        } else {
            std::cout << file.stem().string() << ": the new outcome is not the oracle's (return code " << code << ")\n";
            ++refused;
        }
    }
    return refused;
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
    bool refresh = false;
    app.add_flag("--refresh", refresh, "re-solve an existing corpus and record files the oracle confirms");
    CLI11_PARSE(app, argc, argv);

    const fs::path out = fs::absolute(out_text);
    if (refresh) return Refresh(out) == 0 ? 0 : 1;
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
        Record(out / name);
        std::cout << name << ": " << problem.Describe() << "\n";
        ++kept;
    }
    std::cout << kept << " problems recorded in " << out << "\n";
    return kept == wanted ? 0 : 1;
}
