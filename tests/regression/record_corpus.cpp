// Records the regression corpus: generated problems whose outcome the LP oracle confirms, each as a
// problem file with the files a solve of it leaves (report and, for d = 3, the visualisation files).
//
//   kelvani_record_corpus OUT_FOLDER [COUNT]
//
// The corpus test then requires every later build to leave exactly the same bytes. Only problems that
// the solve answers the way the independent oracle does are kept, so the corpus pins right answers.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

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
    if (argc < 2) {
        std::cerr << "usage: kelvani_record_corpus OUT_FOLDER [COUNT]\n";
        return 2;
    }
    const fs::path out = fs::absolute(argv[1]);
    const int wanted = argc > 2 ? std::stoi(argv[2]) : 120;
    fs::create_directories(out);

    GeneratorOptions options;
    options.max_dimension = 5;
    options.max_small_points = 40;
    options.large_share = 0.0;
    options.flat_share = 0.0;
    ProblemGenerator generator(20261222, options);
    int kept = 0;
    for (int tried = 0; kept < wanted && tried < 20 * wanted; ++tried) {
        const RandomProblem problem = generator.Next();
        const std::string name = kelvani::regression::CorpusName(kept);
        kelvani::testing::TempFolder folder;
        WriteProblemFile(problem, (folder.path() / "problem.txt").string());
        LpAnswer truth;
        try {
            truth = Oracle(problem);
        } catch (const std::exception&) {
            continue;
        }
        if (kelvani::regression::SolveProblemFile(folder.path() / "problem.txt") != KELVANI_SOLVED ||
            !Agrees(problem, truth)) {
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
