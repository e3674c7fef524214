// The kelvani command run as a user runs it, in a temporary folder.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/cli_run.h"
#include "support/temp_folder.h"

namespace {

using kelvani::testing::CliRun;
using kelvani::testing::Kelvani;
using kelvani::testing::TempFolder;

// Checks whole runs of the command: the messages on stderr, the JSON and text answers on stdout,
// and the files left behind. ErrorCase rows go through InFolder, which puts the temporary folder's
// path into arguments, environment and expected message, since that path is known only once the
// test runs. ExampleCase rows are solved once for each way of choosing the method and compared
// with worked-out optima. A TempFolder has to exist before a test writes files or starts a
// command, because both use names relative to it.
const std::string kExamples = KELVANI_SOURCE_DIR "/examples/";

TEST(Cli, PrintsItsVersion) {
    TempFolder folder;
    const CliRun run = Kelvani("--version");
    EXPECT_EQ(run.exit_code, 0);
    // rfind with position 0 can match only at the very start, so this tests the beginning of the
    // text and leaves the version number open.
    EXPECT_EQ(run.out.rfind("kelvani ", 0), 0u) << run.out;
}

TEST(Cli, NeedsASubcommand) {
    TempFolder folder;
    EXPECT_NE(Kelvani("").exit_code, 0);
    const CliRun help = Kelvani("solve --help");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("--out"), std::string::npos) << help.out;
}

// A run that must fail. The texts in arguments, environment and message may hold {dir}; the
// message is compared with all of stderr, so it includes the final newline.
struct ErrorCase {
    const char* name;
    std::string arguments;
    std::string environment;
    // The one line on stderr, with {dir} standing for the temporary folder.
    std::string message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class CliError : public ::testing::TestWithParam<ErrorCase> {};

// `text` with every {dir} replaced by `dir`.
std::string InFolder(std::string text, const std::string& dir) {
    // The search goes on behind the inserted path, so a path that itself held '{dir}' would not be
    // replaced again without end. With '/tmp/x' for dir, '{dir}/a' becomes '/tmp/x/a' and the next
    // search starts at 6.
    for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + dir.size())) {
        // 5 is the length of '{dir}' and has to change with the placeholder.
        text.replace(at, 5, dir);
    }
    return text;
}

TEST_P(CliError, ExitsNonZeroWithOneLineOnStderr) {
    TempFolder folder;
    folder.Write("short.txt", "2\n1 1\n1 manual 1\n3\n1 2\n");
    // A regular file standing where the OutputPathIsAFile row asks for a folder.
    folder.Write("a-file", "");
    const std::string dir = folder.path().string();
    const CliRun run = Kelvani(InFolder(GetParam().arguments, dir), InFolder(GetParam().environment, dir));
    EXPECT_NE(run.exit_code, 0);
    EXPECT_EQ(run.err, InFolder(GetParam().message, dir));
    EXPECT_EQ(run.out, "");
}

// Several rows also pin the order of the checks. short.txt is itself faulty, yet a bad output path
// or a library that cannot be loaded is reported instead, so both are looked at before the problem
// is read. In the last row neither library exists, and the name in the message, given.so or
// none.so, tells which one was tried.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliError,
    ::testing::Values(
        ErrorCase{"MissingProblem", "solve missing.txt", "",
                  "kelvani: cannot open problem file '{dir}/missing.txt': No such file or directory\n"},
        ErrorCase{"ShortProblem", "solve short.txt --out out", "",
                  "kelvani: problem file '{dir}/short.txt' ends after 1 of 3 data points (line 6)\n"},
        ErrorCase{"OutputPathIsAFile", "solve short.txt --out a-file", "",
                  "kelvani: the output path '{dir}/a-file' is not a folder\n"},
        ErrorCase{"LibraryFromTheEnvironment", "solve short.txt", "KELVANI_LIBRARY={dir}/none.so",
                  "kelvani: cannot load the library: {dir}/none.so: cannot open shared object file: No such file or "
                  "directory\n"},
        ErrorCase{"LibraryOptionBeforeTheEnvironment", "solve short.txt --library {dir}/given.so",
                  "KELVANI_LIBRARY={dir}/none.so",
                  "kelvani: cannot load the library: {dir}/given.so: cannot open shared object file: No such file or "
                  "directory\n"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// An unknown region word is an error that names the kinds; --lenient-kind solves it as zonoid, as
// the library's file entry does, with a warning.
TEST(Cli, RefusesAnUnknownRegionKindUnlessLenient) {
    TempFolder folder;
    // The capital Z alone makes the word unknown, as kinds are matched with their letter case.
    folder.Write("p.txt", "2\n1 1\n1\nZonoid 0.5\n3\n1 2\n3 1\n2 4\n");
    const CliRun strict = Kelvani("solve p.txt");
    EXPECT_EQ(strict.exit_code, 2);
    EXPECT_EQ(strict.err, "kelvani: the region kind 'Zonoid' is none of zonoid, ECH, ECH*, geometrical, manual, general; "
                          "give --lenient-kind to solve it as zonoid, as the library's file entry does\n");
    EXPECT_EQ(strict.out, "");
    // Has to be checked before the lenient run, whose solve puts its files into this same folder.
    EXPECT_FALSE(std::filesystem::exists("slp-WMTR.dat")) << "no solve ran";

    const CliRun lenient = Kelvani("solve p.txt --lenient-kind");
    EXPECT_EQ(lenient.exit_code, 0) << lenient.err;
    EXPECT_EQ(lenient.err, "kelvani: warning: the region kind 'Zonoid' is none of zonoid, ECH, ECH*, geometrical, "
                           "manual, general; it is solved as zonoid\n");
    EXPECT_NE(lenient.out.find("outcome:  optimal"), std::string::npos) << lenient.out;
}

TEST(Cli, ShowsAnUnknownRegionKindAsOneShortLine) {
    TempFolder folder;
    // The explicit length of 26 carries the zero byte into the string; without it the text would
    // stop after 'zon'. The message must show that byte as the four characters \x00.
    folder.Write("nul.txt", std::string("2\n1 1\n1\nzon\0oid 0.5\n1\n1 2\n", 26));
    EXPECT_EQ(Kelvani("solve nul.txt").err.rfind("kelvani: the region kind 'zon\\x00oid' is none of", 0), 0u);
    EXPECT_EQ(Kelvani("solve nul.txt --lenient-kind").err.rfind("kelvani: warning: the region kind 'zon\\x00oid' is none of", 0), 0u);
    // 1 << 20 is a word of 1048576 letters, of which the message may show 40 followed by three
    // dots.
    folder.Write("long.txt", "2\n1 1\n1\n" + std::string(1 << 20, 'z') + " 0.5\n1\n1 2\n");
    EXPECT_EQ(Kelvani("solve long.txt").err.rfind("kelvani: the region kind '" + std::string(40, 'z') + "...' is none of", 0),
              0u);
}

// A FIFO without a writer as the problem: refused at once, by the command as by the library.
TEST(Cli, RefusesAFifoWithoutWaiting) {
    TempFolder folder;
    // Asserted, because without the FIFO the run would merely report a missing file.
    ASSERT_EQ(mkfifo("p.fifo", 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer comes. The second argument is put
    // in front of the command, so timeout ends a waiting run after 60 seconds with its own status
    // 124 and the test fails instead of hanging.
    const CliRun run = Kelvani("solve p.fifo", "timeout 60");
    EXPECT_EQ(run.exit_code, 1) << "124: the command waited on the FIFO";
    EXPECT_EQ(run.err, "kelvani: problem file '" + (folder.path() / "p.fifo").string() +
                           "' is a FIFO, not a regular file; it is not read\n");
    // The commands that read a problem file themselves do not wait on it either.
    const CliRun region = Kelvani("region p.fifo --alpha 0.5", "timeout 60");
    // region has no status of its own for an unreadable problem, so the refusal that gives 1 under
    // solve gives 70 here.
    EXPECT_EQ(region.exit_code, 70) << "124: the command waited on the FIFO";
    EXPECT_NE(region.err.find("p.fifo': not a regular file"), std::string::npos) << region.err;
}

// alpha outside the kind's range is refused by the library, with the range in the message.
TEST(Cli, RefusesAlphaOutsideTheKindsRange) {
    TempFolder folder;
    folder.Write("p.txt", "2\n1 1\n1\nECH 1.5\n3\n1 2\n3 1\n2 4\n");
    const CliRun run = Kelvani("solve p.txt");
    // The bad alpha comes from the problem file, not from an option, so the status is 2 and not
    // the 64 of a usage error.
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "kelvani: region kind 'ECH' with alpha = 1.5 lies outside the kind's range 0 < alpha <= 0.5\n");
}

// A thread count beyond the machine's cores (and beyond int) is cut to them by the library.
TEST(Cli, CutsThreadCountsToTheMachine) {
    TempFolder folder;
    // 2147483647 is the largest 32-bit int, and the fourteen nines no longer fit one but do fit 64
    // bits.
    for (const char* threads : {"1", "2147483647", "99999999999999"}) {
        const CliRun run = Kelvani("solve " + kExamples + "simplex-3d.txt --threads " + threads);
        EXPECT_EQ(run.exit_code, 0) << threads << ": " << run.err;
        EXPECT_NE(run.out.find("outcome:  optimal"), std::string::npos) << run.out;
    }
    const CliRun negative = Kelvani("solve " + kExamples + "simplex-3d.txt --threads -1");
    EXPECT_NE(negative.exit_code, 0);
    EXPECT_NE(negative.err.find("--threads"), std::string::npos) << negative.err;
}

TEST(Cli, SaysWhyTheReportCannotBeWritten) {
    TempFolder folder;
    // A folder under the report's own name makes opening it for writing fail, even for a user whom
    // file permissions would not stop. The same call creates out as well.
    std::filesystem::create_directories("out/slp-WMTR.dat");
    const CliRun run = Kelvani("solve " + kExamples + "zonoid-2d.txt --out out");
    EXPECT_NE(run.exit_code, 0);
    EXPECT_EQ(run.err, "kelvani: cannot write the report 'slp-WMTR.dat' completely into the current folder: Is a directory\n");
}

TEST(Cli, SaysWhichVisualisationFileCannotBeWritten) {
    TempFolder folder;
    std::filesystem::create_directories("out");
    // Writes to /dev/full fail for lack of space. The message expected below speaks of the link
    // instead, which shows that the file was refused before anything went through it.
    std::filesystem::create_symlink("/dev/full", "out/tmp_vis_fc.dat");
    const CliRun run = Kelvani("solve " + kExamples + "simplex-3d.txt --out out");
    EXPECT_EQ(run.exit_code, 4);
    EXPECT_EQ(run.err, "kelvani: cannot write the visualisation file 'tmp_vis_fc.dat' into the current folder: a symbolic "
                       "link stands in its place, and it is not followed\n");
    EXPECT_EQ(run.out, "");
}

// A problem from the examples folder with its known answer. An empty x means that no optimum
// exists, and objective_value is then not looked at.
struct ExampleCase {
    const char* file;
    const char* outcome;
    std::vector<double> x;   // the optimum, worked out by hand (see examples/README.md)
    double objective_value;  // c.x at the optimum
};

// The suite below is instantiated without a name function, so its tests are only numbered; the
// file name printed here tells which example failed.
void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.file; }

class CliExample : public ::testing::TestWithParam<ExampleCase> {};

// Both methods reach the worked-out answer; only the walk walks passes.
TEST_P(CliExample, SolvesToTheWorkedOutAnswer) {
    const ExampleCase& c = GetParam();
    // The empty string leaves --method out, and the answer must then name exact, the default.
    for (const std::string method : {"", "exact", "walk"}) {
        SCOPED_TRACE("--method " + method);
        // Built anew for each method, so a report left by the run before cannot satisfy the
        // comparison with the file.
        TempFolder folder;
        const CliRun run =
            Kelvani("solve " + kExamples + c.file + " --out results --json" + (method.empty() ? "" : " --method " + method));
        // Stops the test here on failure, since there may then be no JSON on stdout to parse.
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.err, "") << "no progress for a solve shorter than a second";
        const nlohmann::json answer = nlohmann::json::parse(run.out);
        EXPECT_EQ(answer["outcome"], c.outcome);
        EXPECT_TRUE(answer["error"].is_null());
        EXPECT_EQ(answer["warnings"], nlohmann::json::array());
        EXPECT_EQ(answer["method"], method.empty() ? "exact" : method);
        // --out was given as a relative name; the answer has to return it as a full path.
        EXPECT_EQ(answer["folder"], (folder.path() / "results").string());
        EXPECT_EQ(answer["report"], TempFolder::Read("results/slp-WMTR.dat"));
        if (method == "walk") {
            EXPECT_GE(answer["passes"].get<int>(), 1);
        } else {
            EXPECT_EQ(answer["passes"].get<int>(), 0);
        }
        // Elapsed time, and processor time summed over the solve's threads beside it.
        EXPECT_GE(answer["solve_seconds"].get<double>(), 0.0);
        EXPECT_GE(answer["cpu_seconds"].get<double>(), 0.0);
        // Without an optimum both fields must be present as null, and the loop goes on with the
        // next method.
        if (c.x.empty()) {
            EXPECT_TRUE(answer["x"].is_null());
            EXPECT_TRUE(answer["objective_value"].is_null());
            continue;
        }
        const std::vector<double> x = answer["x"].get<std::vector<double>>();
        // Must stop the test on a mismatch, because the loop below uses one index for both
        // vectors.
        ASSERT_EQ(x.size(), c.x.size());
        // The tolerance is absolute near zero and relative for large values: 1e-4 for an expected
        // 0 and 1e-4 * 61 = 0.0061 for an expected 60. The objective is treated alike, without abs
        // since the rows hold no negative one.
        for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.x[i], 1e-4 * (1 + std::abs(c.x[i]))) << "x" << i + 1;
        EXPECT_NEAR(answer["objective_value"].get<double>(), c.objective_value, 1e-4 * (1 + c.objective_value));
    }
}

TEST(Cli, RefusesAnUnknownMethod) {
    TempFolder folder;
    const CliRun run = Kelvani("solve " + kExamples + "square-2d.txt --method simplex");
    EXPECT_NE(run.exit_code, 0);
    EXPECT_NE(run.err.find("simplex"), std::string::npos) << run.err;
}

// 'unlimited' and 'no solution' are answers and not errors: these rows too must exit with 0 and
// leave the error field null.
INSTANTIATE_TEST_SUITE_P(
    Examples, CliExample,
    ::testing::Values(ExampleCase{"simplex-3d.txt", "optimal", {60, 60, 60}, 105},
                      ExampleCase{"cube-axis-aligned-3d.txt", "optimal", {1, 0, 0}, 1},
                      ExampleCase{"square-2d.txt", "optimal", {0.4, 0.8}, 1.2},
                      ExampleCase{"zonoid-2d.txt", "optimal", {0.8, 0.2}, 1.2},
                      ExampleCase{"unlimited-3d.txt", "unlimited", {}, 0},
                      ExampleCase{"no-solution-2d.txt", "no solution", {}, 0}));

TEST(Cli, PrintsTheOutcomeAsText) {
    TempFolder folder;
    const CliRun run = Kelvani("solve " + kExamples + "square-2d.txt");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The outcome, x and c.x first, in a fixed layout; the report's own text stays in its file.
    EXPECT_EQ(run.out.rfind("outcome:  optimal\nx:        0.4 0.8\nc.x:      1.2\ntime:     ", 0), 0u) << run.out;
    EXPECT_EQ(run.out.find("The optimal solution"), std::string::npos) << run.out;
    // The newline in front makes each label match only at the start of a line.
    for (const char* line : {"\nmethod:   exact, ", "\nreport:   " , "\nfiles in: "}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << " in\n" << run.out;
    }
    EXPECT_NE(run.out.find("\nfiles in: " + folder.path().string() + "\n"), std::string::npos) << "no /. at the end: " << run.out;
    // Three significant digits and a unit.
    double elapsed = -1;
    // %7s stores at most seven bytes, which leaves the eighth for the terminator. The longest unit
    // accepted below takes three bytes, as the micro sign is two in UTF-8.
    char unit[8] = {};
    const std::size_t time = run.out.find("\ntime:     ");
    ASSERT_NE(time, std::string::npos) << run.out;
    // The result counts the conversions, so 2 means that both the number and the unit were read.
    ASSERT_EQ(std::sscanf(run.out.c_str() + time, "\ntime: %lf %7s elapsed", &elapsed, unit), 2) << run.out;
    EXPECT_GT(elapsed, 0.0);
    EXPECT_TRUE(std::string(unit) == "s" || std::string(unit) == "ms" || std::string(unit) == "\u00b5s" ||
                std::string(unit) == "ns")
        << unit;
}

TEST(Cli, WritesViewsAfterASolveInTwoOrThreeDimensionsOnly) {
    TempFolder folder;
    const CliRun three = Kelvani("solve " + kExamples + "simplex-3d.txt --out out --json --view");
    ASSERT_EQ(three.exit_code, 0) << three.err;
    const std::vector<std::string> views = nlohmann::json::parse(three.out)["views"].get<std::vector<std::string>>();
    // The order counts: the page comes before the picture, and both are full paths although --out
    // was relative.
    EXPECT_EQ(views, (std::vector<std::string>{(folder.path() / "out/region.html").string(),
                                               (folder.path() / "out/region.svg").string()}));
    for (const std::string& view : views) EXPECT_TRUE(std::filesystem::exists(view)) << view;

    // The same in two dimensions and without --json, where stderr must stay empty: the warning is
    // kept for problems that cannot be drawn.
    const CliRun two = Kelvani("solve " + kExamples + "square-2d.txt --out flat --view");
    EXPECT_EQ(two.exit_code, 0);
    EXPECT_EQ(two.err, "");
    EXPECT_TRUE(std::filesystem::exists("flat/region.html"));
    EXPECT_TRUE(std::filesystem::exists("flat/region.svg"));

    // The leading 4 is the dimension, one more than the views can show. The solve itself must
    // still succeed, so the exit status stays 0 and only a warning tells that the views were
    // skipped.
    folder.Write("p4.txt", "4\n1 1 1 1\n1\nmanual 0.5\n5\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n1 1 1 1\n");
    const CliRun four = Kelvani("solve p4.txt --out four --view");
    EXPECT_EQ(four.exit_code, 0);
    EXPECT_EQ(four.err, "kelvani: warning: no views written: they show problems in two or three dimensions\n");
    EXPECT_FALSE(std::filesystem::exists("four/region.html"));
}

}  // namespace
