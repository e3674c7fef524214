// Faults of the file system around the file entry: an output folder that cannot be written, a full
// device, a file-size limit, a link or a FIFO in an output file's place, a problem file that changes
// while it is read, and a problem path that names a FIFO or a device. Each ends in its documented code and report, never in a solve reported
// for output that was lost, and never in a wait; the process goes on.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/kelvani.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using kelvani::testing::TempFolder;

const std::string kExamples = KELVANI_SOURCE_DIR "/examples/";
constexpr char kReport[] = "slp-WMTR.dat";

// Calls the file entry on `folder` + `name` from the current folder.
int Solve(const std::string& folder, const std::string& name) {
    std::string file_name = name;
    std::vector<char> buffer(folder.begin(), folder.end());
    buffer.resize(folder.size() + name.size() + 1, '\0');
    char* first = file_name.data();
    char* second = buffer.data();
    return SolveSLP_WMTR(&first, &second);
}

// A three-dimensional problem whose data file runs to about 12 kB: 400 points around a sphere.
std::string LargeProblem() {
    std::string text = "3\n1 2 3\n1\nzonoid 0.5\n400\n";
    for (int j = 0; j < 400; ++j) {
        const double t = 0.1 * j;
        const double z = -1.0 + 2.0 * (j + 0.5) / 400.0;
        const double r = std::sqrt(1.0 - z * z);
        char line[96];
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", 5.0 + r * std::cos(t), 5.0 + r * std::sin(t), 5.0 + z);
        text += line;
    }
    return text;
}

bool IsRoot() { return geteuid() == 0; }

// A tmpfs mounted at `dir` with `options` for the length of a test; only root can make one.
class ScratchMount {
public:
    ScratchMount(const fs::path& dir, unsigned long flags, const char* options) : dir_(dir) {
        fs::create_directories(dir_);
        mounted_ = mount("tmpfs", dir_.c_str(), "tmpfs", flags, options) == 0;
        error_ = errno;
    }
    ~ScratchMount() {
        if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const { return mounted_; }
    bool RemountReadOnly() const {
        return mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    std::string why_not() const { return std::strerror(error_); }

private:
    fs::path dir_;
    bool mounted_ = false;
    int error_ = 0;
};

// A limit on the size of files the process writes, with SIGXFSZ ignored so that a write past it
// fails with EFBIG instead of ending the process; both restored afterwards.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previous_handler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    sighandler_t previous_handler_ = SIG_DFL;
};

// ---- The output folder and its files ----

TEST(OutputFaults, AFolderThatIsGoneLeavesNoReport) {
    TempFolder folder;
    fs::create_directory("gone");
    fs::current_path("gone");
    fs::remove(folder.path() / "gone");
    EXPECT_EQ(Solve(kExamples, "simplex-3d.txt"), KELVANI_REPORT_UNWRITABLE);
    EXPECT_FALSE(fs::exists(folder.path() / "gone"));
    fs::current_path(folder.path());
}

// Root writes into any folder whatever its mode, so for root the folder is a tmpfs made read-only.
TEST(OutputFaults, AFolderWithoutTheRightToWriteLeavesItsOldReport) {
    TempFolder folder;
    const fs::path out = folder.path() / "out";
    std::optional<ScratchMount> scratch;
    if (IsRoot()) {
        scratch.emplace(out, 0, "size=64k");
        if (!scratch->mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << scratch->why_not();
    } else {
        fs::create_directory(out);
    }
    std::ofstream(out / kReport) << "an earlier report";
    if (IsRoot()) {
        ASSERT_TRUE(scratch->RemountReadOnly()) << std::strerror(errno);
    } else {
        fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    }
    fs::current_path(out);
    EXPECT_EQ(Solve(kExamples, "simplex-3d.txt"), KELVANI_REPORT_UNWRITABLE);
    EXPECT_EQ(TempFolder::Read(kReport), "an earlier report");
    EXPECT_FALSE(fs::exists("tmp_vis_dt.dat"));
    fs::current_path(folder.path());
    if (!IsRoot()) fs::permissions(out, fs::perms::owner_all);
}

struct PlantedLinkCase {
    const char* name;
    const char* linked_file;  // the output file that is a symbolic link
    bool report_left;         // whether the report holds the error line
};

class PlantedLink : public ::testing::TestWithParam<PlantedLinkCase> {};

// A symbolic link planted in an output file's place is not followed: the file it points to is left as
// it was, and the call ends in the unwritable code, naming the file where the report can say it. A
// link to /dev/full is refused the same way rather than filling nothing.
TEST_P(PlantedLink, IsRefusedRatherThanFollowed) {
    const PlantedLinkCase& c = GetParam();
    TempFolder folder;
    for (const char* target : {"victim.txt", "/dev/full"}) {
        SCOPED_TRACE(target);
        folder.Write("victim.txt", "not to be overwritten");
        fs::remove(c.linked_file);
        fs::create_symlink(target, c.linked_file);
        EXPECT_EQ(Solve(kExamples, "simplex-3d.txt"), KELVANI_REPORT_UNWRITABLE);
        EXPECT_TRUE(fs::is_symlink(c.linked_file)) << "the link is left alone";
        EXPECT_EQ(TempFolder::Read("victim.txt"), "not to be overwritten");
        if (c.report_left) {
            EXPECT_EQ(TempFolder::Read(kReport), std::string("Error: cannot write the visualisation file '") + c.linked_file +
                                                     "' into the current folder: a symbolic link stands in its place, and it "
                                                     "is not followed\n");
        }
        // Past the report, the other visualisation files are written all the same.
        for (const char* file : {"tmp_vis_dt.dat", "tmp_vis_fc.dat", "tmp_vis_rg.dat"}) {
            if (c.report_left && std::strcmp(file, c.linked_file) != 0) {
                EXPECT_FALSE(TempFolder::Read(file).empty()) << file;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PlantedLink,
                         ::testing::Values(PlantedLinkCase{"Report", kReport, false},
                                           PlantedLinkCase{"DataFile", "tmp_vis_dt.dat", true},
                                           PlantedLinkCase{"FacetFile", "tmp_vis_fc.dat", true},
                                           PlantedLinkCase{"RegionFile", "tmp_vis_rg.dat", true}),
                         [](const ::testing::TestParamInfo<PlantedLinkCase>& info) { return info.param.name; });

// A FIFO in the report's place is not opened for writing (which would wait for a reader).
TEST(OutputFaults, AFifoInTheReportsPlaceIsRefusedWithoutWaiting) {
    TempFolder folder;
    ASSERT_EQ(mkfifo(kReport, 0600), 0) << std::strerror(errno);
    std::future<int> solved = std::async(std::launch::async, [] { return Solve(kExamples, "simplex-3d.txt"); });
    ASSERT_EQ(solved.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the entry waits on the FIFO";
    EXPECT_EQ(solved.get(), KELVANI_REPORT_UNWRITABLE);
}

TEST(OutputFaults, ASmallFileSystemThatFillsUpNamesTheFile) {
    if (!IsRoot()) GTEST_SKIP() << "only root can mount the small tmpfs";
    TempFolder folder;
    folder.Write("p.txt", LargeProblem());
    const fs::path out = folder.path() / "small";
    const ScratchMount small(out, 0, "size=8k");
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << small.why_not();
    fs::current_path(out);
    EXPECT_EQ(Solve(folder.path().string() + "/", "p.txt"), KELVANI_REPORT_UNWRITABLE);
    EXPECT_EQ(TempFolder::Read(kReport),
              "Error: cannot write the visualisation file 'tmp_vis_dt.dat' completely into the current folder: No space "
              "left on device\n");
    fs::current_path(folder.path());
}

TEST(OutputFaults, AFileSizeLimitNamesTheFileOrLeavesNoReport) {
    TempFolder folder;
    folder.Write("p.txt", LargeProblem());
    const std::string problem_folder = folder.path().string() + "/";
    {
        // Room for the report, not for the data file.
        const FileSizeLimit limit(4096);
        EXPECT_EQ(Solve(problem_folder, "p.txt"), KELVANI_REPORT_UNWRITABLE);
    }
    EXPECT_EQ(TempFolder::Read(kReport),
              "Error: cannot write the visualisation file 'tmp_vis_dt.dat' completely into the current folder: File too "
              "large\n");
    EXPECT_EQ(fs::file_size("tmp_vis_dt.dat"), 4096u);
    {
        // No room for the report, nor for an error line: no report is left.
        const FileSizeLimit limit(16);
        EXPECT_EQ(Solve(problem_folder, "p.txt"), KELVANI_REPORT_UNWRITABLE);
    }
    EXPECT_FALSE(fs::exists(kReport));
    // Without the limit the same call solves.
    EXPECT_EQ(Solve(problem_folder, "p.txt"), KELVANI_SOLVED) << TempFolder::Read(kReport);
}

// ---- The problem file ----

// Runs the entry on `path` on a thread of its own; when it has not returned within 20 seconds, a
// writer is opened on the FIFO so that a blocked open returns, and the test fails.
int SolveWithoutWaiting(const fs::path& path, bool fifo) {
    std::future<int> solved = std::async(std::launch::async, [&] {
        return Solve(path.parent_path().string() + "/", path.filename().string());
    });
    if (solved.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return solved.get();
    ADD_FAILURE() << "the entry waits on " << path;
    if (fifo) close(open(path.c_str(), O_WRONLY | O_NONBLOCK));
    return solved.get();
}

TEST(ProblemFileFaults, AFifoOrADeviceIsRefusedWithoutWaiting) {
    TempFolder folder;
    const fs::path fifo = folder.path() / "p.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    EXPECT_EQ(SolveWithoutWaiting(fifo, true), KELVANI_PROBLEM_REJECTED);
    EXPECT_EQ(TempFolder::Read(kReport),
              "Error: problem file '" + fifo.string() + "' is a FIFO, not a regular file; it is not read\n");

    for (const char* device : {"/dev/zero", "/dev/null"}) {
        EXPECT_EQ(SolveWithoutWaiting(device, false), KELVANI_PROBLEM_REJECTED) << device;
        EXPECT_EQ(TempFolder::Read(kReport),
                  std::string("Error: problem file '") + device + "' is a character device, not a regular file; it is not read\n");
    }
}

// A writer replaces the problem file over and over, by a rename and by rewriting it in place, while
// the entry solves it: every call reads one whole version and solves it, or refuses what it read
// with code 1 and a message naming the file; none solves a mixture.
TEST(ProblemFileFaults, AFileRewrittenWhileItIsReadIsSolvedWholeOrRefused) {
    TempFolder folder;
    const std::string versions[] = {TempFolder::Read(kExamples + "zonoid-2d.txt"), LargeProblem()};
    std::string reports[2];
    for (int v = 0; v < 2; ++v) {
        folder.Write("p.txt", versions[v]);
        ASSERT_EQ(Solve(folder.path().string() + "/", "p.txt"), KELVANI_SOLVED);
        reports[v] = TempFolder::Read(kReport);
    }
    const std::string path = (folder.path() / "p.txt").string();

    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int round = 0; !done; ++round) {
            const std::string& text = versions[round % 2];
            if (round % 4 < 2) {
                const std::string next = path + ".next";
                std::ofstream(next, std::ios::binary) << text;
                std::rename(next.c_str(), path.c_str());
            } else {
                // In place, in two halves, so that a read can fall between them.
                const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
                if (fd < 0) continue;
                const std::size_t half = text.size() / 2;
                const bool written = write(fd, text.data(), half) == static_cast<ssize_t>(half) &&
                                     (std::this_thread::yield(), true) &&
                                     write(fd, text.data() + half, text.size() - half) ==
                                         static_cast<ssize_t>(text.size() - half);
                close(fd);
                if (!written) break;
            }
        }
    });

    int solved = 0;
    for (int call = 0; call < 300; ++call) {
        const int code = Solve(folder.path().string() + "/", "p.txt");
        const std::string report = TempFolder::Read(kReport);
        if (code == KELVANI_SOLVED) {
            ++solved;
            EXPECT_TRUE(report == reports[0] || report == reports[1]) << report;
        } else {
            EXPECT_EQ(code, KELVANI_PROBLEM_REJECTED) << report;
            EXPECT_EQ(report.rfind("Error: problem file '" + path + "'", 0), 0u) << report;
        }
    }
    done = true;
    writer.join();
    EXPECT_GT(solved, 0) << "no call read a whole version";
}

}  // namespace
