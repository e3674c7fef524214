// The message for a problem file that cannot be solved, read as the file entry reads it.
#include <string>

#include <gtest/gtest.h>

#include "engine/common/solve_limits.h"
#include "interface/files/problem_fault.h"
#include "interface/files/problem_reader.h"
#include "support/temp_folder.h"

namespace {

using kelvani::testing::TempFolder;

// A problem file's text and the exact line it must yield. An empty `message` means the file is
// solvable and no fault may be reported.
struct FaultCase {
    // Used twice: as the suffix of the test's name and as the label in failure output. GoogleTest
    // requires such suffixes to be unique within the suite and made of letters, digits and
    // underscores.
    const char* name;
    // A `std::string` rather than a C string, because a case may hold a NUL byte in the middle of
    // its text.
    std::string text;
    // The expected line, with {path} standing for the problem file's path.
    std::string message;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// `FaultCase`. Without it, a failure would dump the struct's raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Reads `name` inside `folder` and turns the recorded stop into its message. The file need not
// exist, which lets the missing-file test use the same path through the reader.
std::string FaultOf(const TempFolder& folder, const std::string& name) {
    kelvani::ProblemRead problem;
    // The reader gets the path from the stop record, so it must be set before the call.
    problem.stop.path = folder.path().string() + "/" + name;
    kelvani::SolveLimits unlimited;
    kelvani::ReadProblemFile(problem, unlimited, kelvani::AfterFault::kStop);
    return kelvani::ProblemFault(problem);
}

// Fills in the path, which is known only once the temporary folder exists. `message` is a by-value
// copy, so the shared test parameter stays as it was.
std::string WithPath(std::string message, const std::string& path) {
    const std::string placeholder = "{path}";
    const std::size_t at = message.find(placeholder);
    // The solvable case has an empty message without a placeholder; `replace` at `npos` would
    // throw `std::out_of_range`.
    if (at != std::string::npos) message.replace(at, placeholder.size(), path);
    return message;
}

class ProblemFault : public ::testing::TestWithParam<FaultCase> {};

// Compares the whole line, so a change in wording, position or quoting fails the case.
TEST_P(ProblemFault, NamesWhatIsWrongAndWhere) {
    const FaultCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.Write("p.txt", c.text).string();
    EXPECT_EQ(FaultOf(folder, "p.txt"), WithPath(c.message, path));
}

const std::string kHead = "3\n1 0.5 0.25\n10\nzonoid 0.3\n4\n";

INSTANTIATE_TEST_SUITE_P(
    Files, ProblemFault,
    ::testing::Values(
        FaultCase{"Solvable", kHead + "0 0 0\n1 0 0\n0 1 0\n0 0 1\n", ""},
        FaultCase{"Empty", "", "problem file '{path}' is empty; it must begin with d, the dimension"},
        FaultCase{"OnlyBlanks", "\n \n\t", "problem file '{path}' is empty; it must begin with d, the dimension"},
        FaultCase{"ShortObjective", "3\n1 0.5", "problem file '{path}' ends after 2 of 3 objective coefficients (line 2)"},
        FaultCase{"NoRhs", "3\n1 0.5 0.25\n", "problem file '{path}' ends before the right-hand side b (line 3)"},
        FaultCase{"NoRegionKind", "3\n1 0.5 0.25\n10", "problem file '{path}' ends before the region kind (line 3)"},
        FaultCase{"NoPointCount", "3\n1 0.5 0.25\n10\nzonoid 0.3\n",
                  "problem file '{path}' ends before n, the number of data points (line 5)"},
        FaultCase{"ShortData", kHead + "0 0 0\n1 0 0\n0 1 0\n",
                  "problem file '{path}' ends after 3 of 4 data points (line 9)"},
        FaultCase{"EndsInsideAPoint", kHead + "0 0 0\n1 0 0\n0 1 0\n0 0",
                  "problem file '{path}' ends after 3 of 4 data points (line 9)"},
        FaultCase{"MalformedDimension", "three 1 2 3",
                  "problem file '{path}', line 1, token 1: expected d, the dimension (an integer), found 'three'"},
        FaultCase{"MalformedCoefficient", "3\n1 x 0.25\n10 zonoid 0.3 1 1 1 1",
                  "problem file '{path}', line 2, token 3: expected objective coefficient 2 of 3 (a real number), found 'x'"},
        FaultCase{"MalformedCoordinate", kHead + "0 0 0\n1 0 0\n0 1 0\n0 0 one\n",
                  "problem file '{path}', line 9, token 20: expected coordinate 3 of data point 4 (a real number), found 'one'"},
        FaultCase{"RealOutOfRange", "2 1 1 1e40 zonoid 0.5 1 1 1",
                  "problem file '{path}', line 1, token 4: expected the right-hand side b (a real number), found '1e40', which "
                  "is out of range"},
        // A non-zero number that single precision turns into 0 or a subnormal number would be solved as
        // another problem.
        FaultCase{"RealBelowSinglePrecision", "2 1 1 1e-200 zonoid 0.5 1 1 1",
                  "problem file '{path}', line 1, token 4: expected the right-hand side b (a real number), found '1e-200', "
                  "which is beyond single precision: it would be read as 0"},
        FaultCase{"SubnormalCoefficient", "2\n1 -1e-40 1 zonoid 0.5 1 1 1",
                  "problem file '{path}', line 2, token 3: expected objective coefficient 2 of 2 (a real number), found "
                  "'-1e-40', which is beyond single precision: it would be read as the subnormal number -9.99995e-41, "
                  "with fewer digits"},
        FaultCase{"CountOutOfRange", "2 1 1 1 zonoid 0.5\n99999999999 1 1",
                  "problem file '{path}', line 2, token 7: expected n, the number of data points (an integer), found "
                  "'99999999999', which is out of range"},
        FaultCase{"ControlAndNulBytesAreEscaped", std::string("2 1 \x01\0\xff 1", 9),
                  "problem file '{path}', line 1, token 3: expected objective coefficient 2 of 2 (a real number), found "
                  "'\\x01\\x00\\xff'"},
        FaultCase{"ZeroDimension", "0 1 zonoid 0.5 1",
                  "problem file '{path}', line 1: d is 0, but the dimension must be at least 1"},
        // d decides how the rest is read, so it is named before the file's end.
        FaultCase{"ZeroDimensionAlone", "\n0", "problem file '{path}', line 2: d is 0, but the dimension must be at least 1"},
        FaultCase{"NegativeDimensionWithPoints", "-2 1 zonoid 0.5 3 1 2 3 4 5 6",
                  "problem file '{path}', line 1: d is -2, but the dimension must be at least 1"},
        FaultCase{"NoPoints", "2 1 1 1 zonoid 0.5\n0", "problem file '{path}', line 2: n is 0, but at least one data point is needed"},
        FaultCase{"NegativePointCount", "2 1 1 1 zonoid 0.5 -3 1 1",
                  "problem file '{path}', line 1: n is -3, but at least one data point is needed"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Covers paths that yield no text at all, so the messages carry no line or token. The missing
// file's ending is the system's own error text.
TEST(ProblemFault, NamesAMissingFileAndAFolder) {
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "sub");
    const std::string base = folder.path().string() + "/";
    EXPECT_EQ(FaultOf(folder, "missing.txt"), "cannot open problem file '" + base + "missing.txt': No such file or directory");
    EXPECT_EQ(FaultOf(folder, "sub"), "problem file '" + base + "sub' is a folder, not a file");
}

}  // namespace
