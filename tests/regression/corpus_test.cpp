// Every problem of the regression corpus must leave exactly the files it left when it was recorded:
// the report and, for three-dimensional problems, the visualisation files, byte for byte.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/kelvani.h"
#include "regression/corpus_files.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using kelvani::testing::TempFolder;

const fs::path kCorpus = KELVANI_SOURCE_DIR "/tests/regression/corpus";

std::vector<fs::path> CorpusProblems() {
    std::vector<fs::path> problems;
    for (const auto& entry : fs::directory_iterator(kCorpus)) {
        if (entry.path().extension() == ".txt") problems.push_back(entry.path());
    }
    std::sort(problems.begin(), problems.end());
    return problems;
}

}  // namespace

TEST(RegressionCorpus, EveryProblemLeavesItsRecordedBytes) {
    const std::vector<fs::path> problems = CorpusProblems();
    ASSERT_GE(problems.size(), 100u) << "the corpus in " << kCorpus << " is missing";
    for (const fs::path& problem : problems) {
        TempFolder folder;
        ASSERT_EQ(kelvani::regression::SolveProblemFile(problem), KELVANI_SOLVED) << problem;

        const fs::path expected = kCorpus / problem.stem();
        for (const char* file : kelvani::regression::kOutputFiles) {
            const bool recorded = fs::exists(expected / file);
            EXPECT_EQ(fs::exists(file), recorded) << problem << ": " << file;
            if (recorded) {
                EXPECT_EQ(TempFolder::Read(file), TempFolder::Read(expected / file)) << problem << ": " << file;
            }
        }
    }
}
