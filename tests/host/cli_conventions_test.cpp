// The kelvani command's habits as a command-line user expects them: exit statuses that follow the
// library's codes, errors and warnings in --json, - for standard input, several problems in one call,
// and for long solves progress on stderr, --quiet, --time-limit and Ctrl-C.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/cli_run.h"
#include "support/cube_cloud.h"
#include "support/random_problems.h"
#include "support/temp_folder.h"

namespace {

using kelvani::testing::CliRun;
using kelvani::testing::Kelvani;
using kelvani::testing::TempFolder;

// Joined by literal concatenation, so KELVANI_SOURCE_DIR must be defined as a string literal.
const std::string kExamples = KELVANI_SOURCE_DIR "/examples/";

// compare cuts the length to what text holds, so a text shorter than head is simply unequal and
// nothing throws.
bool StartsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

struct ExitCase {
    const char* name;
    std::string arguments;
    std::string environment;
    int exit_code;
    // The start of the first line on stderr.
    std::string message_start;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in ExitCase's namespace;
// without it a failure would print the struct's raw bytes.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class CliExitStatus : public ::testing::TestWithParam<ExitCase> {};

TEST_P(CliExitStatus, FollowsTheLibrarysCodeOrNamesTheCommandsOwnFault) {
    TempFolder folder;
    // Well formed as a file, so the status is 2, from the solve refusing alpha = 0, and not 1,
    // from reading the problem.
    folder.Write("zonoid-0.txt", "2\n1 1\n1\nzonoid 0\n3\n1 2\n3 4\n5 6\n");
    // A folder where the report file should go: opening it for writing fails even for root, whom
    // permission bits would not stop. The path is relative, so `folder` has to be constructed
    // first.
    std::filesystem::create_directories("unwritable/slp-WMTR.dat");
    const CliRun run = Kelvani(GetParam().arguments, GetParam().environment);
    EXPECT_EQ(run.exit_code, GetParam().exit_code) << run.err;
    // Just the start is compared, since what follows holds paths, sizes and times that differ
    // between runs and machines.
    EXPECT_TRUE(StartsWith(run.err, GetParam().message_start)) << run.err;
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliExitStatus,
    ::testing::Values(
        ExitCase{"ProblemRejected", "solve missing.txt", "", 1, "kelvani: cannot open problem file "},
        ExitCase{"SolveFailed", "solve zonoid-0.txt", "", 2, "kelvani: region kind 'zonoid' with alpha = 0 "},
        ExitCase{"OutOfMemory", "solve " + kExamples + "pictures/cloud-3d-1000.txt --memory-limit 1kb", "", 3,
                 "kelvani: out of memory: the solve needs about "},
        ExitCase{"ReportUnwritable", "solve " + kExamples + "square-2d.txt --out unwritable", "", 4,
                 "kelvani: cannot write the report "},
        ExitCase{"TimeLimit", "solve " + kExamples + "simplex-3d.txt --time-limit 1e-9", "", 5,
                 "kelvani: time limit reached: the solve stopped after "},
        ExitCase{"UnknownOption", "solve " + kExamples + "square-2d.txt --fast", "", 64, "kelvani: "},
        ExitCase{"BadValue", "solve " + kExamples + "square-2d.txt --threads -1", "", 64, "kelvani: --threads: "},
        ExitCase{"NegativeTimeLimit", "solve " + kExamples + "square-2d.txt --time-limit -1", "", 64,
                 "kelvani: --time-limit: "},
        ExitCase{"NoProblem", "solve", "", 64, "kelvani: PROBLEM is required"},
        ExitCase{"StandardInputTwice", "solve - -", "", 64, "kelvani: standard input (-) can be read only once"},
        ExitCase{"MethodFromTheEnvironment", "solve " + kExamples + "square-2d.txt", "KELVANI_METHOD=simplex", 64,
                 "kelvani: KELVANI_METHOD = 'simplex' is not a method"},
        ExitCase{"NoLibrary", "solve " + kExamples + "square-2d.txt --library ./none.so", "", 70,
                 "kelvani: cannot load the library: "}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

TEST(CliConventions, HelpListsTheExitStatuses) {
    TempFolder folder;
    for (const char* command : {"--help", "solve --help"}) {
        const CliRun run = Kelvani(command);
        EXPECT_EQ(run.exit_code, 0);
        // The leading newline and two spaces tie each number to the start of its line, so a number
        // elsewhere in the help does not count.
        for (const char* line : {"\n  3    memory ran out", "\n  5    --time-limit passed", "\n  64   a usage error",
                                 "\n  130  interrupted by Ctrl-C"}) {
            EXPECT_NE(run.out.find(line), std::string::npos) << command << ": " << line;
        }
    }
}

TEST(CliConventions, JsonCarriesErrorsAndWarnings) {
    TempFolder folder;
    const CliRun missing = Kelvani("solve missing.txt --json");
    EXPECT_EQ(missing.exit_code, 1);
    const nlohmann::json refused = nlohmann::json::parse(missing.out);
    EXPECT_EQ(refused["outcome"], "error");
    EXPECT_EQ(refused["error"]["code"], 1);
    EXPECT_EQ(refused["error"]["message"],
              "cannot open problem file '" + (folder.path() / "missing.txt").string() + "': No such file or directory");
    EXPECT_TRUE(refused["x"].is_null());

    const CliRun usage = Kelvani("solve --json --threads many x.txt");
    EXPECT_EQ(usage.exit_code, 64);
    const nlohmann::json bad = nlohmann::json::parse(usage.out);
    EXPECT_EQ(bad["error"]["code"], 64);
    EXPECT_NE(bad["error"]["message"].get<std::string>().find("--threads"), std::string::npos) << usage.out;

    // An unknown kind is an error; solved as zonoid with --lenient-kind, it is a warning.
    folder.Write("p.txt", "2\n1 1\n1\nZonoid 0.5\n1\n1 2\n");
    const CliRun strict = Kelvani("solve p.txt --json");
    EXPECT_EQ(strict.exit_code, 2);
    EXPECT_EQ(nlohmann::json::parse(strict.out)["error"]["code"], 2) << strict.out;
    const CliRun warned = Kelvani("solve p.txt --json --lenient-kind");
    EXPECT_EQ(warned.exit_code, 0);
    EXPECT_EQ(nlohmann::json::parse(warned.out)["warnings"],
              nlohmann::json::array({"the region kind 'Zonoid' is none of zonoid, ECH, ECH*, geometrical, manual, "
                                     "general; it is solved as zonoid"}));
    EXPECT_EQ(Kelvani("solve p.txt --json --quiet --lenient-kind").err, "") << "--quiet leaves the warning to the JSON";
}

TEST(CliConventions, ReadsAProblemFromStandardInput) {
    TempFolder folder;
    const CliRun piped = Kelvani("solve - --json --out out", "", kExamples + "square-2d.txt");
    ASSERT_EQ(piped.exit_code, 0) << piped.err;
    const nlohmann::json answer = nlohmann::json::parse(piped.out);
    EXPECT_EQ(answer["problem"], "-");
    EXPECT_EQ(answer["outcome"], "optimal");
    const std::vector<double> x = answer["x"].get<std::vector<double>>();
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[0], 0.4, 1e-12);
    EXPECT_NEAR(x[1], 0.8, 1e-12);
    EXPECT_EQ(answer["report"], TempFolder::Read("out/slp-WMTR.dat"));
    EXPECT_EQ(answer["report_file"], (folder.path() / "out/slp-WMTR.dat").string());
    EXPECT_EQ(TempFolder::Read("out/problem-stdin.txt"), TempFolder::Read(kExamples + "square-2d.txt"))
        << "kept beside the report, for the picture of the solve";

    folder.Write("short.txt", "2\n1 1\n1 manual 1\n3\n1 2\n");
    const CliRun shortened = Kelvani("solve -", "", (folder.path() / "short.txt").string());
    EXPECT_EQ(shortened.exit_code, 1);
    EXPECT_EQ(shortened.err, "kelvani: problem file '<stdin>' ends after 1 of 3 data points (line 6)\n");
}

// Runs `command` through the shell in the current folder; its exit status.
int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs kelvani with `arguments`, standard input and output from the given descriptors, its errors into
// cli.err, and SIGPIPE ignored; its exit status.
int KelvaniOnDescriptors(const std::vector<std::string>& arguments, int input, int output) {
    // Everything the child needs is made before the fork: it only redirects and executes.
    std::vector<char*> argv = {const_cast<char*>("kelvani")};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int errors = open("cli.err", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGPIPE, SIG_IGN);
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(errors, STDERR_FILENO);
        execv(kelvani::testing::kKelvaniProgram.c_str(), argv.data());
        _exit(127);
    }
    close(errors);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Standard input is copied within a bound (the memory limit, else 1 GiB) and the time limit, and a copy
// that cannot be completed is removed: an endless stream, a writer that never ends it, a file-size
// limit.
TEST(CliConventions, BoundsStandardInputsCopy) {
    TempFolder folder;
    const CliRun endless = Kelvani("solve - --out out --memory-limit 64kb", "", "/dev/zero");
    EXPECT_EQ(endless.exit_code, 70);
    EXPECT_EQ(endless.err, "kelvani: standard input holds more than 65536 bytes, the most its copy may take (the memory "
                           "limit, or 1 GiB without one); give the problem as a file, or a larger --memory-limit\n");
    EXPECT_FALSE(std::filesystem::exists("out/problem-stdin.txt"));

    // A writer that never ends standard input: the test holds the pipe's other end open.
    int silent[2];
    ASSERT_EQ(pipe(silent), 0);
    const auto start = std::chrono::steady_clock::now();
    const int timed_out = KelvaniOnDescriptors({"solve", "-", "--out", "out", "--time-limit", "0.2"}, silent[0], STDOUT_FILENO);
    const auto waited = std::chrono::steady_clock::now() - start;
    close(silent[0]);
    close(silent[1]);
    EXPECT_EQ(timed_out, 5);
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(TempFolder::Read("cli.err"),
              "kelvani: time limit reached: standard input did not end within 0.2 s (--time-limit); nothing was solved\n");
    EXPECT_FALSE(std::filesystem::exists("out/problem-stdin.txt"));

    // 4 blocks of 512 or 1024 bytes, whichever the shell counts in; the cloud's file is 30 kB.
    EXPECT_EQ(Shell("trap '' XFSZ; ulimit -f 4; " + kelvani::testing::kKelvaniProgram + " solve - --out out 2>cli.err <" + kExamples +
                    "pictures/cloud-3d-1000.txt"),
              70);
    EXPECT_EQ(TempFolder::Read("cli.err"), "kelvani: cannot copy standard input into '" +
                                               (folder.path() / "out/problem-stdin.txt").string() + "': File too large\n");
    EXPECT_FALSE(std::filesystem::exists("out/problem-stdin.txt"));
}

// With SIGPIPE ignored, a write to a closed standard output fails quietly; the command says so and
// ends with a non-zero status instead of 0.
TEST(CliConventions, FailsWhenStandardOutputIsAClosedPipe) {
    TempFolder folder;
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    const int input = open("/dev/null", O_RDONLY);
    EXPECT_EQ(KelvaniOnDescriptors({"solve", kExamples + "square-2d.txt"}, input, ends[1]), 70);
    close(input);
    close(ends[1]);
    EXPECT_EQ(TempFolder::Read("cli.err"), "kelvani: cannot write to standard output: Broken pipe\n");
}

TEST(CliConventions, SolvesSeveralProblemsEachIntoItsOwnFolder) {
    TempFolder folder;
    const std::string square = kExamples + "square-2d.txt";
    const CliRun run = Kelvani("solve " + square + " missing.txt " + kExamples + "simplex-3d.txt " + square + " --json --out all");
    EXPECT_EQ(run.exit_code, 1) << "the status of the first problem not solved";
    EXPECT_EQ(run.err, "kelvani: missing.txt: cannot open problem file '" + (folder.path() / "missing.txt").string() +
                           "': No such file or directory\n");
    const nlohmann::json answers = nlohmann::json::parse(run.out);
    ASSERT_EQ(answers.size(), 4u);
    const std::vector<std::string> folders = {"square-2d", "missing", "simplex-3d", "square-2d-2"};
    const std::vector<std::string> outcomes = {"optimal", "error", "optimal", "optimal"};
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answers[i]["folder"], (folder.path() / "all" / folders[i]).string());
        EXPECT_EQ(answers[i]["outcome"], outcomes[i]);
        if (outcomes[i] != "error") {
            EXPECT_EQ(answers[i]["report"], TempFolder::Read(folder.path() / "all" / folders[i] / "slp-WMTR.dat"));
        } else {
            EXPECT_TRUE(answers[i]["report"].is_null());
        }
    }
    EXPECT_EQ(answers[1]["error"]["code"], 1);

    const CliRun text = Kelvani("solve " + square + " " + kExamples + "zonoid-2d.txt --out all");
    EXPECT_EQ(text.exit_code, 0);
    EXPECT_TRUE(StartsWith(text.out, "problem:  " + square + "\noutcome:  optimal\nx:        0.4 0.8\n")) << text.out;
    EXPECT_NE(text.out.find("\n\nproblem:  " + kExamples + "zonoid-2d.txt\noutcome:  optimal\n"), std::string::npos)
        << text.out;
}

// The start of a progress line: the seconds follow.
constexpr char kProgress[] = "kelvani: long.txt: ";

// A solve that takes many seconds: the walk beside a cloud of 20000 points, on two threads.
class LongSolve : public ::testing::Test {
protected:
    void SetUp() override {
        kelvani::testsupport::WriteProblemFile(kelvani::testing::CubeCloudProblem(20000, {3, -3, 1}, 2.0f),
                                               (folder_.path() / "long.txt").string());
    }

    // Starts `kelvani solve long.txt --method walk --threads 2 <extra>` with stdout and stderr into
    // files and SIGINT at its default; gives its process id.
    pid_t Start(const std::vector<std::string>& extra) {
        std::vector<std::string> arguments = {kelvani::testing::kKelvaniProgram, "solve", "long.txt", "--method", "walk",
                                              "--threads", "2"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        // Made before the fork: the child of a threaded process may only call what is safe in a signal
        // handler until it executes the program.
        std::vector<char*> argv;
        // The pointers lead into the strings of `arguments`, which must not change or go away
        // before execv; the closing null marks the end of the list.
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        // Forked here because the test needs the process id while the command is still running, to
        // send it a signal or to wait with a deadline.
        const pid_t pid = fork();
        if (pid == 0) {
            // O_TRUNC matters when one test starts the command twice: progress left in long.err by
            // a first run would otherwise be found after a second, quiet one.
            const int out = open("long.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open("long.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            // An ignored signal stays ignored across execv, so a test run started with SIGINT
            // ignored would pass that on to the command.
            signal(SIGINT, SIG_DFL);
            execv(argv[0], argv.data());
            // Reached only if execv fails. _exit skips the exit handlers and buffered output
            // copied from the parent; 127 is what shells give for a command not found.
            _exit(127);
        }
        return pid;
    }

    // The exit status of `pid`, waited for at most `seconds`; -1 if it has not ended by then (it is
    // killed).
    static int Wait(pid_t pid, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        // With WNOHANG waitpid returns 0 as long as the child runs; once it has ended, the same
        // call collects its status.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid, SIGKILL);
                // Collects the killed child, so that no zombie is left behind.
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Death by a signal also gives -1. A result of 130, which is 128 + SIGINT's 2, therefore
        // means that the command caught the signal and exited by itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Waits up to a minute for `text` in the program's stderr.
    static bool StderrShows(const std::string& text) {
        // 3000 rounds of 20 ms make the minute; the file is read afresh in each, since the command
        // is still writing to it.
        for (int i = 0; i < 3000; ++i) {
            if (TempFolder::Read("long.err").find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // A member, so it exists before SetUp writes the problem and lasts through the test body,
    // while the child process works in it.
    TempFolder folder_;
};

TEST_F(LongSolve, ShowsProgressAndEndsCleanlyOnCtrlC) {
    const pid_t pid = Start({});
    // Waits for progress before sending the signal: this shows that the solve is under way,
    // whereas a SIGINT during start-up could meet the default action and kill the command.
    ASSERT_TRUE(StderrShows(kProgress)) << TempFolder::Read("long.err");
    kill(pid, SIGINT);
    EXPECT_EQ(Wait(pid, 20), 130);
    const std::string err = TempFolder::Read("long.err");
    // The leading newline requires the message to begin a line of its own after the progress
    // output.
    EXPECT_NE(err.find("\nkelvani: interrupted: cancelled: the caller stopped the solve after "), std::string::npos) << err;
    EXPECT_TRUE(StartsWith(TempFolder::Read("slp-WMTR.dat"), "Error: cancelled: ")) << "the report says so too";
    EXPECT_EQ(TempFolder::Read("long.out"), "");
}

TEST_F(LongSolve, StopsAtTheTimeLimitQuietlyWhenAsked) {
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        // Long enough for progress to appear, which solves shorter than a second do not show, and
        // far too short for this problem to finish.
        std::vector<std::string> extra = {"--time-limit", "1.5"};
        if (quiet) extra.push_back("--quiet");
        // The wait of 60 s is much longer than the limit, so -1 here would mean that the limit did
        // not stop the solve.
        EXPECT_EQ(Wait(Start(extra), 60), 5);
        const std::string err = TempFolder::Read("long.err");
        // Progress must be present exactly when --quiet is not given; the messages checked below
        // are required either way.
        EXPECT_EQ(err.find(kProgress) != std::string::npos, !quiet) << err;
        EXPECT_NE(err.find("kelvani: time limit reached: the solve stopped after "), std::string::npos) << err;
        EXPECT_NE(err.find(" (its limit: 1.5 s), before an outcome was decided\n"), std::string::npos) << err;
    }
}

}  // namespace
