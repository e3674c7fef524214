// Every problem of the regression corpus must leave exactly the files it left when it was recorded
// by the walk method: the report and, for three-dimensional problems, the visualisation files, byte
// for byte.
//
// tests/regression/corpus holds the problems that solve in a few milliseconds each (d 2-6, n up to a
// few hundred); tests/regression/corpus-large the slower ones, among them 1000-1047 with n from 500
// to 2000. CTest gives the large corpus the label "large" (`ctest -LE large` leaves it out).
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/kelvani.h"
#include "regression/corpus_files.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using kelvani::testing::TempFolder;

struct Corpus {
    const char* folder;      // below tests/regression
    std::size_t least_size;  // fewer problems means the corpus is missing
};

void PrintTo(const Corpus& corpus, std::ostream* out) { *out << corpus.folder; }

std::vector<fs::path> CorpusProblems(const fs::path& corpus) {
    std::vector<fs::path> problems;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.path().extension() == ".txt") problems.push_back(entry.path());
    }
    std::sort(problems.begin(), problems.end());
    return problems;
}

class RegressionCorpus : public ::testing::TestWithParam<Corpus> {};

// The corpus holds the walk's answers: the file entry solves it with KELVANI_METHOD=walk.
class WalkMethodInEnvironment {
public:
    WalkMethodInEnvironment() { setenv("KELVANI_METHOD", "walk", 1); }
    ~WalkMethodInEnvironment() { unsetenv("KELVANI_METHOD"); }
};

TEST_P(RegressionCorpus, EveryProblemLeavesItsRecordedBytes) {
    const WalkMethodInEnvironment walk;
    const fs::path corpus = fs::path(KELVANI_SOURCE_DIR "/tests/regression") / GetParam().folder;
    const std::vector<fs::path> problems = CorpusProblems(corpus);
    ASSERT_GE(problems.size(), GetParam().least_size) << "the corpus in " << corpus << " is missing";
    for (const fs::path& problem : problems) {
        TempFolder folder;
        ASSERT_EQ(kelvani::regression::SolveProblemFile(problem), KELVANI_SOLVED) << problem;

        const fs::path expected = corpus / problem.stem();
        for (const char* file : kelvani::regression::kOutputFiles) {
            const bool recorded = fs::exists(expected / file);
            EXPECT_EQ(fs::exists(file), recorded) << problem << ": " << file;
            if (recorded) {
                EXPECT_EQ(TempFolder::Read(file), TempFolder::Read(expected / file)) << problem << ": " << file;
            }
        }
    }
}

std::string FolderName(const ::testing::TestParamInfo<Corpus>& info) {
    std::string name = info.param.folder;
    for (char& c : name) c = c == '-' ? '_' : c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Quick, RegressionCorpus, ::testing::Values(Corpus{"corpus", 390}), FolderName);
INSTANTIATE_TEST_SUITE_P(Large, RegressionCorpus, ::testing::Values(Corpus{"corpus-large", 110}), FolderName);

}  // namespace
