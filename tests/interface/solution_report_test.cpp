/*
 * Runs PrintSolution and WriteErrorReport, then reads back the file named by kReportFileName and
 * compares its whole text, so a stray space or newline fails a test. Each test keeps a TempFolder
 * alive from before the first write until after the last check.
 */
#include <filesystem>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interface/files/report_file.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/result_ag.h"
#include "support/temp_folder.h"

namespace {

using kelvani::testing::TempFolder;

std::string Report() { return TempFolder::Read(kelvani::kReportFileName); }

struct ReportCase {
    const char* name;
    std::vector<float> solution;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReportCase; without it a failure would show the case as raw bytes.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class SolutionReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(SolutionReport, IsWrittenByteForByte) {
    TempFolder folder;
    ResultAg().PrintSolution(GetParam().solution);
    EXPECT_EQ(Report(), GetParam().text);
}

// The first entry alone picks the text: {-22, 5} gives "No solution", while {5, -11} is printed as
// numbers. Case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lists, SolutionReport,
    ::testing::Values(
        ReportCase{"Unlimited", {-11, -11, -11}, "The solution is unlimited"},
        ReportCase{"NoSolutionTestsOnlyTheFirstEntry", {-22, 5}, "No solution"},
        ReportCase{"MarkerInALaterEntryMeansNothing", {5, -11}, "The optimal solution of the SLP is: \n( 5, -11,  )\n"},
        ReportCase{"SixSignificantDigits", {0.5f, -1, 2e-7f}, "The optimal solution of the SLP is: \n( 0.5, -1, 2e-07,  )\n"},
        ReportCase{"OneEntry", {3}, "The optimal solution of the SLP is: \n( 3,  )\n"},
        ReportCase{"RoundsToSixDigits", {1.0f / 3, 123456789.0f, 60.00001f},
                   "The optimal solution of the SLP is: \n( 0.333333, 1.23457e+08, 60,  )\n"},
        ReportCase{"NotANumberIsNoMarker", {std::numeric_limits<float>::quiet_NaN(), 1},
                   "The optimal solution of the SLP is: \n( nan, 1,  )\n"}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

TEST(SolutionReportFile, IsReplacedByTheNextRun) {
    TempFolder folder;
    ResultAg result;
    result.PrintSolution({1.5f, 2});
    // The second text is shorter than the first, so anything left over from the earlier report
    // would show.
    result.PrintSolution({-22, -22});
    EXPECT_EQ(Report(), "No solution");
}

struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(SolutionReportFile, UsesTheClassicLocaleWhateverTheGlobalOne) {
    TempFolder folder;
    // The locale owns the facet and deletes it. The old global locale is put back before the
    // check, so later tests don't inherit the decimal comma.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    ResultAg().PrintSolution({0.5f});
    std::locale::global(previous);
    EXPECT_EQ(Report(), "The optimal solution of the SLP is: \n( 0.5,  )\n");
}

TEST(SolutionReportFile, RefusesWhatItCannotReport) {
    TempFolder folder;
    EXPECT_THROW(ResultAg().PrintSolution({}), kelvani::Error);
    std::filesystem::create_directory(kelvani::kReportFileName);  // a folder where the file belongs
    EXPECT_THROW(ResultAg().PrintSolution({1}), kelvani::Error);
}

TEST(ErrorReport, IsOneLine) {
    TempFolder folder;
    ResultAg().PrintSolution({1});
    // The newline and the tab inside the message each come out as one space; the only newline left
    // ends the line.
    EXPECT_TRUE(kelvani::WriteErrorReport("problem file 'p.txt' ends\nearly\t(line 9)"));
    EXPECT_EQ(Report(), "Error: problem file 'p.txt' ends early (line 9)\n");
}

TEST(ErrorReport, SaysWhenItCannotBeWritten) {
    TempFolder folder;
    // The same obstacle that makes PrintSolution throw is reported here by returning false.
    std::filesystem::create_directory(kelvani::kReportFileName);
    EXPECT_FALSE(kelvani::WriteErrorReport("anything"));
}

}  // namespace
