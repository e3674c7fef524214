// The kelvani command's options as a user mistypes them: every refused value named with its option and
// the range it must lie in, in plain numbers; unknown subcommands and options with the closest one
// suggested; each subcommand's own exit statuses; and the environment variables of the library's file
// entry, which the command takes where a flag is not given and refuses where the file entry does.
#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "kelvani/kelvani.h"
#include "support/cli_run.h"
#include "support/temp_folder.h"

namespace {

using kelvani::testing::CliRun;
using kelvani::testing::Kelvani;
using kelvani::testing::TempFolder;

// Judges the command from outside, by the exit status, stdout and stderr that Kelvani returns in a
// CliRun. Two tables drive parameterized suites: a Refusal row holds the exact first line expected
// on stderr, while an EnvironmentCase row holds no expectation, since FileEntryCode first asks
// SolveSLP_WMTR in this process and the command must then agree with it. The plain tests cover
// accepted values, limits, help texts and the precedence of flags. Each test builds its TempFolder
// before it starts a command, because relative names such as p.txt are looked up there.
const std::string kExamples = KELVANI_SOURCE_DIR "/examples/";
// Built from kExamples, so it has to stay below it: objects at namespace scope in one file are
// initialized in the order in which they are written.
const std::string kSimplex = kExamples + "simplex-3d.txt";

struct Refusal {
    // Becomes the test's name through the lambda that ends the table, so it may hold only letters,
    // digits and underscores and must differ from the other rows' names.
    const char* name;
    std::string arguments;
    // The whole message, the first line on stderr.
    std::string message;
};

// GoogleTest finds this function by the argument's type and prints a failing row by its name;
// without it the row would appear as a dump of the struct's bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class CliRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(CliRefusal, NamesTheOptionTheValueAndTheRangeInPlainNumbers) {
    TempFolder folder;
    const CliRun run = Kelvani(GetParam().arguments);
    EXPECT_EQ(run.exit_code, 64) << run.err;
    // Only the text before the first newline is compared, because a hint about --help can follow
    // it. If there is no newline, find gives npos and substr returns the whole text.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), GetParam().message);
    // Twenty digits in a row still pass, as the MemoryBeyondTheMachine row quotes
    // 20000000000000000000 back to the user; the largest double written out in full would take 309
    // digits and fail here.
    EXPECT_FALSE(std::regex_search(run.err, std::regex("[0-9]{21}"))) << "a number no one reads: " << run.err;
    // None of the rows gives --json, so the error belongs on stderr alone.
    EXPECT_EQ(run.out, "");
}

// The endings that the rows of one option share. A row spells out only what is particular to its
// value, and a reworded range is changed in one place.
const std::string kThreads =
    ": give 0 (every core) or a whole number of threads from 1 up (counts above the machine's cores are cut to them)";
const std::string kSeconds = ": give a number of seconds of 0 (no limit) or more, such as 2.5";
const std::string kSize =
    ": give a whole number of bytes, or a number with a unit (500MB, 2GB, 1.5GiB; 1 kB = 1024 bytes); 0 for no limit";

// The rows separate a value that cannot be read ('abc'), one that reads but is out of range (-1),
// and one too large for its type: 1e400 exceeds the largest double, about 1.8e308, and
// 20000000000000000000 exceeds 2^64, about 1.84e19, which is 16 EiB. For a list only the offending
// entry is quoted, so '0.2,1' complains of 1. '--trheads' is close enough to an option to earn a
// suggestion, '--fast' is not. Refusals that concern a region kind begin with 'kelvani region:'
// instead of 'kelvani:'.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliRefusal,
    ::testing::Values(
        Refusal{"NegativeThreads", "solve " + kSimplex + " --threads -1", "kelvani: --threads: -1 is negative" + kThreads},
        Refusal{"ThreadsNotANumber", "solve " + kSimplex + " --threads abc",
                "kelvani: --threads: 'abc' is not a thread count" + kThreads},
        Refusal{"FractionOfAThread", "solve " + kSimplex + " --threads 1.5",
                "kelvani: --threads: '1.5' is not a thread count" + kThreads},
        Refusal{"NegativeTimeLimit", "solve " + kSimplex + " --time-limit -1",
                "kelvani: --time-limit: -1 is negative" + kSeconds},
        Refusal{"TimeLimitNotANumber", "solve " + kSimplex + " --time-limit nan",
                "kelvani: --time-limit: 'nan' is not a number of seconds" + kSeconds},
        Refusal{"EndlessTimeLimit", "solve " + kSimplex + " --time-limit inf",
                "kelvani: --time-limit: 'inf' is not a number of seconds" + kSeconds},
        Refusal{"TimeLimitBeyondADouble", "solve " + kSimplex + " --time-limit 1e400",
                "kelvani: --time-limit: '1e400' is beyond the range of a number of seconds" + kSeconds},
        Refusal{"NegativeMemoryLimit", "solve " + kSimplex + " --memory-limit -5",
                "kelvani: --memory-limit: -5 is negative" + kSize},
        Refusal{"UnknownUnit", "solve " + kSimplex + " --memory-limit 1XB", "kelvani: --memory-limit: '1XB' is not a size" + kSize},
        Refusal{"MemoryBeyondTheMachine", "solve " + kSimplex + " --memory-limit 20000000000000000000",
                "kelvani: --memory-limit: '20000000000000000000' is more than this machine can address (16 EiB)" + kSize},
        Refusal{"UnknownMethod", "solve " + kSimplex + " --method simplex",
                "kelvani: --method: 'simplex' is not a method: give exact or walk"},
        Refusal{"OptionTakenForAFolder", "solve " + kSimplex + " --out -q",
                "kelvani: --out: '-q' begins with '-', as an option does: for a file or folder of that name give ./-q"},
        Refusal{"UnknownOption", "solve " + kSimplex + " --trheads 2",
                "kelvani: '--trheads' is not an option of kelvani solve; did you mean '--threads'?"},
        Refusal{"OptionFarFromAny", "solve " + kSimplex + " --fast", "kelvani: '--fast' is not an option of kelvani solve"},
        Refusal{"MisspeltSubcommand", "sovle " + kSimplex,
                "kelvani: 'sovle' is not a subcommand; did you mean 'solve'? (the subcommands are solve, view and region)"},
        Refusal{"UnknownSubcommand", "frobnicate", "kelvani: 'frobnicate' is not a subcommand: the subcommands are solve, "
                                                   "view and region"},
        Refusal{"NoSubcommand", "", "kelvani: no subcommand given: the subcommands are solve, view and region"},
        Refusal{"AlphaNotANumber", "region " + kSimplex + " --alpha 0.1,x",
                "kelvani: --alpha: 'x' is not a number: give a finite decimal number, such as 0.25"},
        Refusal{"AlphaOutsideTheKindsRange", "region " + kSimplex + " --alpha 0.2,1",
                "kelvani region: --alpha 1: region kind 'zonoid' with alpha = 1 lies outside the kind's range 0 < alpha < 1"},
        Refusal{"NoSuchKind", "region " + kSimplex + " --kind box",
                "kelvani region: --kind box: region kind 'box' is not a kind; the kinds are zonoid, ECH, ECH*, geometrical, "
                "manual, general (matched exactly, case counts)"},
        Refusal{"NoVertices", "region " + kSimplex + " --max-vertices 0",
                "kelvani: --max-vertices: 0 is outside its range: give a whole number from 1 to 10000000"},
        Refusal{"PictureNamedLikeAnOption", "view --svg -x",
                "kelvani: --svg: '-x' begins with '-', as an option does: for a file or folder of that name give ./-x"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(CliOptions, AUsageErrorSaysWhereTheOptionsAreAndComesAsJsonWhenAsked) {
    TempFolder folder;
    const CliRun region = Kelvani("region " + kSimplex + " --alpha x");
    // Comparing everything from the first newline on requires the hint to be the second line and
    // the last. It names the subcommand that was run, here region.
    EXPECT_EQ(region.err.substr(region.err.find('\n')), "\nRun 'kelvani region --help' for its options.\n");
    // No valid subcommand has been recognized here, yet --json must still be honoured, with the
    // error on stdout.
    const CliRun unknown = Kelvani("sovle p.txt --json");
    EXPECT_EQ(unknown.exit_code, 64);
    // Parsing throws on anything but JSON, which fails the test. The error object is copied out
    // because the parsed document is a temporary that ends with this statement.
    const nlohmann::json error = nlohmann::json::parse(unknown.out)["error"];
    EXPECT_EQ(error["code"], 64);
    // The same text as in the MisspeltSubcommand row, but without the leading 'kelvani: ' that
    // stderr carries.
    EXPECT_EQ(error["message"], "'sovle' is not a subcommand; did you mean 'solve'? (the subcommands are solve, view and region)");
}

TEST(CliOptions, ValuesInsideTheirRangesAreTaken) {
    TempFolder folder;
    // The edges of what is accepted: 0 stands for every core or for no limit, and the twenty nines
    // exceed 64 bits, yet they are taken because a count above the machine's cores is cut to them.
    for (const std::string options : {"--threads 0", "--threads 99999999999999999999", "--time-limit 0", "--time-limit 1e6",
                                      "--memory-limit 2GB", "--memory-limit 1.5GiB", "--memory-limit 0", "--method walk"}) {
        const CliRun run = Kelvani("solve " + kSimplex + " --quiet " + options);
        EXPECT_EQ(run.exit_code, 0) << options << ": " << run.err;
    }
    // A unit counts 1024 bytes to the kilobyte, as the refusal of a limit too small for the cloud shows.
    for (const auto& [limit, bytes] : {std::pair{"40kB", "40960"}, std::pair{"41KiB", "41984"}, std::pair{"0.5k", "512"}}) {
        // The limits are far too small on purpose, since only a refusal prints the parsed byte
        // count: 40 * 1024 = 40960, 41 * 1024 = 41984 and 0.5 * 1024 = 512. So kB, KiB and k all
        // stand for the same factor.
        const CliRun run = Kelvani("solve " + kExamples + "pictures/cloud-3d-1000.txt --memory-limit " + limit);
        EXPECT_EQ(run.exit_code, 3) << limit;
        EXPECT_NE(run.err.find(std::string(", more than its memory limit of ") + bytes + " bytes allows\n"), std::string::npos)
            << run.err;
    }
}

TEST(CliOptions, TheMemoryLimitsMessageSaysWhatTheSolveNeeds) {
    TempFolder folder;
    // The first claim that does not fit says what it is for, and no more: nothing was held before it.
    const CliRun run = Kelvani("solve " + kExamples + "pictures/cloud-3d-1000.txt --memory-limit 1kB");
    EXPECT_EQ(run.exit_code, 3);
    // regex_match has to cover all of stderr, so a second line would fail the test. The bytes
    // needed are left open as digits, while the limit is fixed: 1kB is 1024.
    EXPECT_TRUE(std::regex_match(run.err, std::regex("kelvani: out of memory: the solve needs about [0-9]+ bytes for the "
                                                     "problem file's text, more than its memory limit of 1024 bytes "
                                                     "allows\n")))
        << run.err;
}

TEST(CliOptions, TheTimeLineLeavesOutAProcessorTimeBelowItsTicks) {
    TempFolder folder;
    // Processor time is counted in milliseconds: for a solve of well under one the text gives the
    // elapsed time alone, with three significant digits and a unit; the JSON keeps both.
    const CliRun run = Kelvani("solve " + kSimplex);
    // The line must end right after 'elapsed', which is what shows that no processor time follows.
    // The bytes c2 b5 are the micro sign in UTF-8; the hex escape stops before the 's' because
    // that is not a hex digit. Seconds are not among the units, so the solve has to finish in less
    // than one.
    EXPECT_TRUE(std::regex_search(run.out, std::regex("\ntime:     [0-9.]+ (ns|\xc2\xb5s|ms) elapsed\n"))) << run.out;
    const nlohmann::json answer = nlohmann::json::parse(Kelvani("solve " + kSimplex + " --json").out);
    EXPECT_TRUE(answer["cpu_seconds"].is_number() && answer["solve_seconds"].is_number());
}

TEST(CliOptions, EachSubcommandsHelpListsItsOwnExitStatuses) {
    TempFolder folder;
    // One help text to check: every string in has must occur in it, and no string in has_not may.
    struct Help {
        const char* command;
        std::vector<std::string> has;
        std::vector<std::string> has_not;
    };
    // The newline and spaces in front tie a number to the start of a status line, and the blank
    // after '1' keeps '\n  1 ' from matching the line for 130. The statuses 1 and 130 must appear
    // for solve and be absent for view and region, whose statuses are 0, 64 and 70.
    const Help helps[] = {
        {"solve --help", {"\n  1    a problem file is missing", "\n  130  interrupted by Ctrl-C", "KELVANI_TIME_LIMIT"}, {}},
        {"view --help", {"\n  0    the page (and the picture) were written", "\n  70   any other error"},
         {"\n  1 ", "\n  130", "--time-limit passed"}},
        {"region --help", {"\n  64   a usage error: an unknown option, a bad value, a --kind that names no kind",
                           "more than --max-vertices vertices"},
         {"\n  1 ", "\n  130", "--time-limit passed"}},
        {"--help", {"\n  5    --time-limit passed", "kelvani view and kelvani region: 0 done, 64 a usage error, 70 any other error"},
         {}},
    };
    for (const Help& help : helps) {
        SCOPED_TRACE(help.command);
        const CliRun run = Kelvani(help.command);
        EXPECT_EQ(run.exit_code, 0);
        for (const std::string& line : help.has) EXPECT_NE(run.out.find(line), std::string::npos) << line;
        for (const std::string& line : help.has_not) EXPECT_EQ(run.out.find(line), std::string::npos) << line;
    }
}

TEST(CliOptions, AnEchStarRegionBeyondADoubleExitsTwoNamingTheRanks) {
    TempFolder folder;
    std::string text = "2\n1 1\n1\nECH* 0.01\n3000\n";
    // The loop must write as many points as the header announces, 3000, or the file would be
    // refused for ending early. The pairs repeat every 77 rows (i = 0 and i = 77 both give '1 1'),
    // and repeated points still count towards n.
    for (int i = 0; i < 3000; ++i) text += std::to_string(1 + i % 7) + " " + std::to_string(1 + i % 11) + "\n";
    folder.Write("p.txt", text);
    const CliRun run = Kelvani("solve p.txt");
    EXPECT_EQ(run.exit_code, 2);
    // The exponent is 1 / 0.01 = 100. 1209^100 still fits a double and 1210^100 does not, so rank
    // 1208 is a finite number over infinity, which is 0, and rank 1209 is infinity over infinity,
    // which is not a number. The smallest alpha offered keeps 3000^(1/alpha) finite: log10(3000) /
    // log10(1.8e308) = 3.477 / 308.25, about 0.0113.
    EXPECT_EQ(run.err,
              "kelvani: region kind 'ECH*' with alpha = 0.01 gives no weights for n = 3000: the weight of rank i is "
              "((i+1)^100 - i^100) / 3000^100, and 3000^100 (about 5.2e347) lies beyond the largest double (about "
              "1.8e308), so ranks 0 to 1208 get 0 and ranks 1209 to 2999 are not numbers; for n = 3000 choose alpha >= "
              "0.0113\n");
}

// One environment variable's value, as the library's file entry and the command both take it.
struct EnvironmentCase {
    const char* variable;
    const char* value;
};

void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.variable << "='" << c.value << "'"; }

class CliEnvironment : public ::testing::TestWithParam<EnvironmentCase> {
protected:
    // Runs even if the test body stops early, so a variable set in this process cannot reach a
    // later test or a command started from it. Removing a variable that is already gone does no
    // harm.
    void TearDown() override { unsetenv(GetParam().variable); }
};

// The file entry's code for simplex-3d.txt under the variable, in this process.
int FileEntryCode(const EnvironmentCase& c) {
    // The final 1 replaces a value that the variable may already have in the tester's own
    // environment.
    setenv(c.variable, c.value, 1);
    std::string name = "simplex-3d.txt";
    std::string folder = kExamples;
    // Grows the buffer by the 14 characters of the name and one more, all zero bytes. Read as a C
    // string the folder still ends at its slash, with room behind it for the name and a
    // terminator.
    folder.resize(folder.size() + name.size() + 1, '\0');
    // The entry takes the addresses of two char pointers, so both need a variable of their own,
    // and both strings must live until the call returns.
    char* file_name = name.data();
    char* folder_text = folder.data();
    const int code = SolveSLP_WMTR(&file_name, &folder_text);
    // Removed before the command starts, which then gets the variable only from the text passed to
    // Kelvani.
    unsetenv(c.variable);
    return code;
}

// The file entry runs first and its code serves as the expected result. KELVANI_SOLVE_FAILED has
// to match the command's usage error 64, with a message that opens with the variable's name; any
// other code has to be the command's exit status as it stands.
TEST_P(CliEnvironment, IsTakenOrRefusedAsTheFileEntryTakesIt) {
    TempFolder folder;
    const EnvironmentCase& c = GetParam();
    const int file_entry = FileEntryCode(c);
    // The single quotes keep the trailing blank of '4 ' in the value and let the empty value
    // through as a variable that is set but empty.
    const CliRun run = Kelvani("solve " + kSimplex + " --quiet", std::string(c.variable) + "='" + c.value + "'");
    if (file_entry == KELVANI_SOLVE_FAILED) {
        EXPECT_EQ(run.exit_code, 64) << "the command refuses it before any solve: " << run.err;
        EXPECT_EQ(run.err.rfind("kelvani: " + std::string(c.variable) + " = ", 0), 0u) << run.err;
    } else {
        EXPECT_EQ(run.exit_code, file_entry) << run.err;
    }
}

// A new row needs no expected result, as the file entry supplies it. Besides plain good and bad
// values the rows try spellings near a valid one: 'Exact' for letter case, '4 ' for a trailing
// blank, '+3' for a sign and '1MB' for a unit.
INSTANTIATE_TEST_SUITE_P(
    Values, CliEnvironment,
    ::testing::Values(EnvironmentCase{"KELVANI_METHOD", ""}, EnvironmentCase{"KELVANI_METHOD", "walk"},
                      EnvironmentCase{"KELVANI_METHOD", "Exact"}, EnvironmentCase{"KELVANI_METHOD", "simplex"},
                      EnvironmentCase{"KELVANI_THREADS", "2"}, EnvironmentCase{"KELVANI_THREADS", "99999999999999999999"},
                      EnvironmentCase{"KELVANI_THREADS", "-1"}, EnvironmentCase{"KELVANI_THREADS", "abc"},
                      EnvironmentCase{"KELVANI_THREADS", "1.5"}, EnvironmentCase{"KELVANI_THREADS", "4 "},
                      EnvironmentCase{"KELVANI_THREADS", "+3"}, EnvironmentCase{"KELVANI_TIME_LIMIT", "0"},
                      EnvironmentCase{"KELVANI_TIME_LIMIT", "1e6"}, EnvironmentCase{"KELVANI_TIME_LIMIT", "1e-9"},
                      EnvironmentCase{"KELVANI_TIME_LIMIT", "-1"}, EnvironmentCase{"KELVANI_TIME_LIMIT", "nan"},
                      EnvironmentCase{"KELVANI_TIME_LIMIT", "1e400"}, EnvironmentCase{"KELVANI_TIME_LIMIT", "soon"},
                      EnvironmentCase{"KELVANI_MEMORY_LIMIT", "0"}, EnvironmentCase{"KELVANI_MEMORY_LIMIT", "1000000000"},
                      EnvironmentCase{"KELVANI_MEMORY_LIMIT", "100"}, EnvironmentCase{"KELVANI_MEMORY_LIMIT", "1MB"},
                      EnvironmentCase{"KELVANI_MEMORY_LIMIT", "-5"}, EnvironmentCase{"KELVANI_MEMORY_LIMIT", "1e6"}),
    [](const ::testing::TestParamInfo<EnvironmentCase>& info) {
        // substr(8) drops 'KELVANI_', so the fifth row becomes THREADS_4. The index keeps the rows
        // of one variable apart; the value cannot do so, since '1e-9' or '4 ' holds characters
        // that a test name may not have.
        std::string name = std::string(info.param.variable).substr(8) + "_" + std::to_string(info.index);
        return name;
    });

// In the first three runs the exit status shows which setting was used: the flag gives 2 threads
// or lifts the limit, while the variable holds 'abc', a billionth of a second or 100 bytes.
TEST(CliOptions, AFlagStandsBeforeItsEnvironmentVariable) {
    TempFolder folder;
    EXPECT_EQ(Kelvani("solve " + kSimplex + " --quiet --threads 2", "KELVANI_THREADS=abc").exit_code, 0);
    EXPECT_EQ(Kelvani("solve " + kSimplex + " --quiet --time-limit 0", "KELVANI_TIME_LIMIT=1e-9").exit_code, 0);
    EXPECT_EQ(Kelvani("solve " + kSimplex + " --quiet --memory-limit 0", "KELVANI_MEMORY_LIMIT=100").exit_code, 0);
    const CliRun walked = Kelvani("solve " + kSimplex + " --json", "KELVANI_METHOD=walk");
    // Shows that the variable takes effect when no flag is given. The next check needs this,
    // because exact is also the default and would be reported even if the variable were ignored.
    EXPECT_EQ(nlohmann::json::parse(walked.out)["method"], "walk");
    EXPECT_EQ(nlohmann::json::parse(Kelvani("solve " + kSimplex + " --json --method exact", "KELVANI_METHOD=walk").out)["method"],
              "exact");
}

}  // namespace
