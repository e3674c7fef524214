// The file path measured whole: a problem file solved by the command line (`kelvani solve F`) and by a
// host calling SolveSLP_WMTR, each a process of its own timed from start to end, side by side with the
// floor of the same work: a plain parse of the same file (mmap, std::from_chars on every number, one
// thread) and the in-memory solve of the same problem (kelvani_solve on arrays built beforehand).
//
//   kelvani_file_path_bench [--sizes 10000,100000,1000000,10000000] [--kinds zonoid,ECH]
//                           [--repeats R] [--folder DIR]
//
// d = 3, zonoid with alpha = 0.5 and ECH with alpha = 0.1, a cloud the objective ray enters (an
// optimum). The problem files are written once into DIR (default: file-path-bench in the current
// folder) and kept for later runs. Every side runs R times (default 3), round by round, and shows its
// fastest run; the spread (slowest / fastest - 1) of the two whole-process sides shows how noisy the
// machine was. Targets, from n = 10^5 up: each whole process at most 2.5 times (parse floor + in-memory
// solve), and its peak memory at most the problem file's size + 2 n d doubles + 20 MB. Both whole
// processes must write the same report, an optimum. The output is a Markdown table, then the cells
// that miss a target, and a second table of where the file entry's time goes, phase by phase.
//
// The children: `kelvani_file_path_bench --parse-floor FILE` and `--in-memory FILE` print their own
// time, so that only the parse and only the solve are timed; `--phases FILE` times the file entry's
// phases; `--write-problem KIND N FILE` writes a
// problem file. Every child is started from this small process: wait4 counts into a child's peak the
// memory of the process it was forked from.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_problem.h"
#include "bench/child_process.h"
#include "engine/solve/solve.h"
#include "interface/file_problem.h"
#include "interface/files/coordinate_sum_order.h"
#include "interface/files/scene_files.h"
#include "kelvani/kelvani.h"
#include "support/random_problems.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace kelvani::bench;

constexpr int kDimension = 3;
constexpr double kTargetRatio = 2.5;
constexpr int kTargetFromSize = 100000;
constexpr double kMemoryMargin = 20.0;  // MiB

struct Region {
    std::string kind;
    float alpha;
};

const std::vector<Region> kRegions = {{"zonoid", 0.5f}, {"ECH", 0.1f}};

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The tokens of a problem file's text as numbers, as a competent user parses it: from_chars on every
// token, the region's word skipped. Gives the numbers and, for the word, the token after it (alpha)
// as written.
struct PlainParse {
    std::vector<float> numbers;
    std::string kind;
    std::string alpha_text;
};

PlainParse ParsePlainly(const char* at, const char* end) {
    PlainParse parse;
    while (at < end) {
        while (at < end && IsBlank(*at)) ++at;
        if (at == end) break;
        const char* token_end = at;
        while (token_end < end && !IsBlank(*token_end)) ++token_end;
        float value = 0.0f;
        const std::from_chars_result read = std::from_chars(at, token_end, value);
        if (read.ec == std::errc() && read.ptr == token_end) {
            if (parse.numbers.size() == static_cast<std::size_t>(kDimension) + 2 && !parse.kind.empty() &&
                parse.alpha_text.empty()) {
                parse.alpha_text.assign(at, token_end);
            }
            parse.numbers.push_back(value);
        } else {
            parse.kind.assign(at, token_end);
        }
        at = token_end;
    }
    return parse;
}

// The file's bytes, mapped.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY);
        struct stat status {};
        if (fd < 0 || fstat(fd, &status) != 0) std::exit(3);
        size_ = static_cast<std::size_t>(status.st_size);
        bytes_ = static_cast<const char*>(mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0));
        close(fd);
        if (bytes_ == MAP_FAILED) std::exit(3);
    }
    ~MappedFile() { munmap(const_cast<char*>(bytes_), size_); }
    const char* begin() const { return bytes_; }
    const char* end() const { return bytes_ + size_; }

private:
    const char* bytes_ = nullptr;
    std::size_t size_ = 0;
};

// The floor of reading: map the file and from_chars every number, one thread; prints the seconds.
int ParseFloorChild(const std::string& path) {
    const Clock::time_point start = Clock::now();
    double sum = 0.0;
    std::size_t count = 0;
    {
        const MappedFile file(path);
        for (const char* at = file.begin(); at < file.end();) {
            while (at < file.end() && IsBlank(*at)) ++at;
            const char* token_end = at;
            while (token_end < file.end() && !IsBlank(*token_end)) ++token_end;
            float value = 0.0f;
            if (std::from_chars(at, token_end, value).ec == std::errc()) {
                sum += value;
                ++count;
            }
            at = token_end;
        }
    }
    std::printf("%.9g %zu %g\n", Seconds(start), count, sum);
    return 0;
}

// The floor of solving: the problem read into the caller's arrays first (not timed), then kelvani_solve
// alone; prints the seconds, the status and c . x.
int InMemoryChild(const std::string& path) {
    const MappedFile file(path);
    const PlainParse parse = ParsePlainly(file.begin(), file.end());
    const std::vector<float>& numbers = parse.numbers;
    const auto d = static_cast<std::size_t>(numbers[0]);
    const std::vector<double> objective(numbers.begin() + 1, numbers.begin() + 1 + static_cast<std::ptrdiff_t>(d));
    const std::size_t first_point = d + 4;  // d, c, b, alpha, n
    const std::vector<double> points(numbers.begin() + static_cast<std::ptrdiff_t>(first_point), numbers.end());
    kelvani_problem problem{};
    problem.dimension = static_cast<int>(d);
    problem.objective = objective.data();
    problem.rhs = numbers[d + 1];
    problem.region_kind = parse.kind.c_str();
    problem.region_param = std::strtod(parse.alpha_text.c_str(), nullptr);  // the decimal that names the float
    problem.point_count = static_cast<int>(numbers[d + 3]);
    problem.points = points.data();
    kelvani_options options{};
    kelvani_result result;
    const Clock::time_point start = Clock::now();
    kelvani_solve(&problem, &options, &result);
    const double seconds = Seconds(start);
    double value = 0.0;
    for (std::size_t i = 0; result.x != nullptr && i < d; ++i) value += objective[i] * result.x[i];
    std::printf("%.9g %d %.9g\n", seconds, result.status, value);
    kelvani_result_free(&result);
    return 0;
}

// Where the file entry's time goes, phase by phase, as it runs them on all cores: the problem file
// read (ReadFileProblem), the solve as the file entry runs it for d = 3 (facets with their corners
// kept for the 3-D files) and without them, the data file's order and the three 3-D files; and the
// peak resident memory after reading. Prints the seconds and the MiB.
int PhasesChild(const std::string& path) {
    kelvani::SolveLimits limits;
    Clock::time_point start = Clock::now();
    const kelvani::FileRead read = kelvani::ReadFileProblem(path, limits);
    const double read_seconds = Seconds(start);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (!read.ok()) return 3;
    const kelvani::Problem& problem = read.problem.problem;
    kelvani::SolveRequest bare;
    start = Clock::now();
    kelvani::Solve(problem, bare, limits);
    const double bare_seconds = Seconds(start);
    kelvani::SolveRequest drawn;
    drawn.keep_facets = true;
    drawn.keep_corners = true;
    start = Clock::now();
    const kelvani::Outcome outcome = kelvani::Solve(problem, drawn, limits);
    const double drawn_seconds = Seconds(start);
    const auto n = static_cast<std::size_t>(problem.point_count);
    start = Clock::now();
    const std::vector<int> order = kelvani::CoordinateSumOrder(problem.points, n, problem.dimension);
    const double order_seconds = Seconds(start);
    start = Clock::now();
    kelvani::WriteSceneFiles(problem.points, n, problem.dimension, order, kelvani::DrawnFacets(outcome.facets),
                             problem.objective);
    const double scene_seconds = Seconds(start);
    std::printf("%.9g %.9g %.9g %.9g %.9g %.9g\n", read_seconds, drawn_seconds, bare_seconds, order_seconds,
                scene_seconds, static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}

std::string SizeName(int n) {
    int power = 0;
    for (int m = n; m >= 10 && m % 10 == 0; m /= 10) ++power;
    return std::pow(10.0, power) == n ? "1e" + std::to_string(power) : std::to_string(n);
}

// Writes the problem file of the kind and size into `path`.
int WriteProblemChild(const std::string& kind, int n, const std::string& path) {
    const auto region = std::find_if(kRegions.begin(), kRegions.end(), [&](const Region& r) { return r.kind == kind; });
    if (region == kRegions.end()) return 64;
    kelvani::testsupport::WriteProblemFile(FeasibleProblem(region->kind, region->alpha, kDimension, n), path);
    return 0;
}

// The problem file of the kind and size, written once (into a temporary name, renamed when complete)
// by a child process: a child's peak memory counts the memory its parent held when it was started,
// which must stay small.
std::string ProblemFile(const std::string& self, const fs::path& folder, const Region& region, int n) {
    const fs::path path = folder / (region.kind + "-d3-n" + SizeName(n) + ".txt");
    if (fs::exists(path)) return path.string();
    const fs::path partial = path.string() + ".partial";
    if (RunChild(self, {"--write-problem", region.kind, std::to_string(n), partial.string()}, folder.string()).exit_status != 0) {
        std::fprintf(stderr, "cannot write the problem file '%s'\n", partial.c_str());
        std::exit(70);
    }
    fs::rename(partial, path);
    return path.string();
}

struct Side {
    std::vector<double> seconds;
    double peak_megabytes = 0.0;
    std::string report;
    bool failed = false;

    void Add(double s) { seconds.push_back(s); }
    double Fastest() const { return seconds.empty() ? NAN : *std::min_element(seconds.begin(), seconds.end()); }
    double Spread() const {
        return seconds.empty() ? NAN : *std::max_element(seconds.begin(), seconds.end()) / Fastest() - 1.0;
    }
};

double ChildSeconds(const ChildRun& run, Side& side) {
    double seconds = NAN;
    if (run.exit_status != 0 || std::sscanf(run.out.c_str(), "%lf", &seconds) != 1) side.failed = true;
    return seconds;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One whole process that solves the file, writing into `out`.
void RunWhole(const std::string& program, const std::vector<std::string>& arguments, const fs::path& out, Side& side) {
    fs::create_directories(out);
    const ChildRun run = RunChild(program, arguments, out.string());
    if (run.exit_status != 0) side.failed = true;
    side.Add(run.seconds);
    side.peak_megabytes = std::max(side.peak_megabytes, run.peak_megabytes);
    side.report = ReadFile(out / "slp-WMTR.dat");
}

std::string Cell(double value, const char* format = "%.3g") {
    if (std::isnan(value)) return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--parse-floor") return ParseFloorChild(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--in-memory") return InMemoryChild(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--phases") return PhasesChild(argv[2]);
    if (argc == 5 && std::string(argv[1]) == "--write-problem") return WriteProblemChild(argv[2], std::atoi(argv[3]), argv[4]);

    CLI::App app{"The file path of a solve, whole process against the floor of parse and solve"};
    std::vector<int> sizes = {10000, 100000, 1000000, 10000000};
    std::vector<std::string> kinds = {"zonoid", "ECH"};
    int repeats = 3;
    std::string folder = "file-path-bench";
    app.add_option("--sizes", sizes)->delimiter(',');
    app.add_option("--kinds", kinds)->delimiter(',');
    app.add_option("--repeats", repeats)->check(CLI::PositiveNumber);
    app.add_option("--folder", folder);
    CLI11_PARSE(app, argc, argv);

    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string cli = KELVANI_BINARY_DIR "/kelvani";
    const std::string host = KELVANI_BINARY_DIR "/kelvani_file_entry_host";
    const fs::path base = fs::absolute(folder);
    fs::create_directories(base);

    std::printf("Whole process of `kelvani solve F` (CLI) and of a host calling SolveSLP_WMTR (host) against the\n"
                "floor: a from_chars parse of F (one thread) plus the in-memory solve of its problem (kelvani_solve,\n"
                "all cores). d = 3, %d runs each, fastest shown; spread = slowest / fastest - 1. Targets from n = 1e5:\n"
                "ratio <= %.1f, peak <= file + 2 n d doubles + 20 MB.\n\n",
                repeats, kTargetRatio);
    std::printf("| kind | n | file MB | parse floor s | in-memory solve s | CLI s | CLI ratio | CLI spread | host s | "
                "host ratio | host spread | CLI peak MB | host peak MB | memory target MB |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    std::vector<std::string> misses;
    std::vector<std::string> phase_rows;
    for (const std::string& kind : kinds) {
        const auto region = std::find_if(kRegions.begin(), kRegions.end(), [&](const Region& r) { return r.kind == kind; });
        if (region == kRegions.end()) {
            std::fprintf(stderr, "unknown kind '%s': give zonoid or ECH\n", kind.c_str());
            return 64;
        }
        for (const int n : sizes) {
            const std::string file = ProblemFile(self, base, *region, n);
            const double file_megabytes = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
            const fs::path name = fs::path(file).filename();
            const fs::path runs = base / ("runs-" + name.stem().string());
            fs::create_directories(runs / "phases");
            Side parse, solve, by_cli, by_host;
            std::vector<double> phases(6, INFINITY);
            for (int r = 0; r < repeats; ++r) {
                const ChildRun phased = RunChild(self, {"--phases", file}, (runs / "phases").string());
                std::vector<double> taken(6, NAN);
                if (std::sscanf(phased.out.c_str(), "%lf %lf %lf %lf %lf %lf", &taken[0], &taken[1], &taken[2], &taken[3],
                                &taken[4], &taken[5]) == 6) {
                    for (std::size_t i = 0; i < phases.size(); ++i) phases[i] = std::min(phases[i], taken[i]);
                }
                parse.Add(ChildSeconds(RunChild(self, {"--parse-floor", file}, base.string()), parse));
                solve.Add(ChildSeconds(RunChild(self, {"--in-memory", file}, base.string()), solve));
                RunWhole(cli, {"solve", file, "--quiet"}, runs / "cli", by_cli);
                RunWhole(host, {fs::path(file).parent_path().string() + "/", name.string()}, runs / "host", by_host);
            }
            const double floor = parse.Fastest() + solve.Fastest();
            const double cli_ratio = by_cli.Fastest() / floor;
            const double host_ratio = by_host.Fastest() / floor;
            const double memory_target = file_megabytes + 2.0 * n * kDimension * 8.0 / (1024.0 * 1024.0) + kMemoryMargin;
            std::printf("| %s %g | %s | %.1f | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %.0f |\n", kind.c_str(),
                        static_cast<double>(region->alpha), SizeName(n).c_str(), file_megabytes, Cell(parse.Fastest()).c_str(),
                        Cell(solve.Fastest()).c_str(), Cell(by_cli.Fastest()).c_str(), Cell(cli_ratio, "%.2f").c_str(),
                        Cell(100 * by_cli.Spread(), "%.0f%%").c_str(), Cell(by_host.Fastest()).c_str(),
                        Cell(host_ratio, "%.2f").c_str(), Cell(100 * by_host.Spread(), "%.0f%%").c_str(),
                        Cell(by_cli.peak_megabytes, "%.0f").c_str(), Cell(by_host.peak_megabytes, "%.0f").c_str(),
                        memory_target);
            std::fflush(stdout);
            char phase_row[512];
            std::snprintf(phase_row, sizeof phase_row, "| %s %g | %s | %s | %s | %s | %s | %s | %s | %s |\n", kind.c_str(),
                          static_cast<double>(region->alpha), SizeName(n).c_str(), Cell(phases[0]).c_str(),
                          Cell(phases[1]).c_str(), Cell(phases[2]).c_str(), Cell(phases[3]).c_str(), Cell(phases[4]).c_str(),
                          Cell(phases[0] + phases[2] + phases[3] + phases[4]).c_str(), Cell(phases[5], "%.0f").c_str());
            phase_rows.push_back(phase_row);

            const std::string cell = kind + " n = " + SizeName(n);
            if (parse.failed || solve.failed || by_cli.failed || by_host.failed) misses.push_back(cell + ": a run failed");
            if (by_cli.report != by_host.report || by_cli.report.rfind("The optimal solution", 0) != 0) {
                misses.push_back(cell + ": the command line and the host report differently or no optimum");
            }
            if (n >= kTargetFromSize) {
                if (cli_ratio > kTargetRatio) misses.push_back(cell + ": CLI at " + Cell(cli_ratio, "%.2f") + " times the floor");
                if (host_ratio > kTargetRatio) misses.push_back(cell + ": host at " + Cell(host_ratio, "%.2f") + " times the floor");
                if (by_cli.peak_megabytes > memory_target) misses.push_back(cell + ": CLI peak memory above its target");
                if (by_host.peak_megabytes > memory_target) misses.push_back(cell + ": host peak memory above its target");
            }
        }
    }
    std::printf("\nWhere the file entry's time goes, in one process on all cores (fastest of %d runs): reading the\n"
                "file, the solve as the file entry runs it for d = 3 (facets and their corners kept for the 3-D files)\n"
                "and without them, the data file's order, the three 3-D files; their sum without the facets; the peak\n"
                "resident memory once the file is read.\n\n",
                repeats);
    std::printf("| kind | n | read s | solve with facets s | solve s | order s | 3-D files s | sum without facets s | "
                "peak after reading MB |\n|---|---|---|---|---|---|---|---|---|\n");
    for (const std::string& row : phase_rows) std::printf("%s", row.c_str());
    std::printf("\n%s\n", misses.empty() ? "Every cell meets its targets." : "Cells that miss a target:");
    for (const std::string& miss : misses) std::printf("- %s\n", miss.c_str());
    return 0;
}
