// `kelvani solve PROBLEM... [--out DIR] [--json] [--quiet] [--view] [--library PATH] [--threads N]
// [--method M] [--time-limit SECONDS] [--memory-limit BYTES] [--lenient-kind]`: solves each problem file through the
// loaded library's file entry, from inside its output folder so that the report and the visualisation
// files land there, and prints each outcome. Ctrl-C cancels the solve in progress; a solve that runs
// for more than a second shows its progress on stderr.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/commands.h"
#include "host/exit_status.h"
#include "host/interrupt.h"
#include "host/library.h"
#include "host/problem_files.h"
#include "host/region_scenes.h"
#include "host/scene.h"
#include "host/library_values.h"
#include "host/option_values.h"
#include "host/progress_line.h"
#include "host/solve_summary.h"
#include "host/view_record.h"
#include "kelvani/legacy/error.h"
#include "kelvani/kelvani.h"

namespace kelvani::host {
namespace {

namespace fs = std::filesystem;

struct SolveOptions {
    std::vector<std::string> problems;
    std::string out = ".";
    std::string library;
    bool json = false;
    bool quiet = false;
    bool view = false;
    bool lenient_kind = false;  // an unknown region word solved as zonoid, as the file entry does
    long long threads = 0;      // 0: the library chooses; above the machine's cores the library cuts it
    // --method, --threads, --time-limit and --memory-limit, else their environment variables
    // (TakeEnvironment), else these defaults.
    std::string method = "exact";
    double time_limit = 0.0;
    std::size_t memory_limit = 0;
};

// An error of the command that ends it with `exit_status`.
struct CommandError {
    int exit_status;
    std::string message;
};

// A word from the problem file as it can stand in a one-line message: bytes outside printable ASCII
// as \xNN, and no more than the first 40 bytes.
std::string Printable(const std::string& word) {
    constexpr std::size_t kExcerpt = 40;
    std::string text;
    for (std::size_t i = 0; i < word.size() && i < kExcerpt; ++i) {
        const auto byte = static_cast<unsigned char>(word[i]);
        if (byte >= 0x20 && byte < 0x7f) {
            text.push_back(word[i]);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            text += escape;
        }
    }
    return word.size() > kExcerpt ? text + "..." : text;
}

// What is wrong with a region word that names no kind.
std::string UnknownKind(const std::string& kind) {
    return "the region kind '" + Printable(kind) + "' is none of zonoid, ECH, ECH*, geometrical, manual, general";
}

// The options the environment gives where their flags are not: KELVANI_METHOD, KELVANI_THREADS,
// KELVANI_TIME_LIMIT and KELVANI_MEMORY_LIMIT, read by the rules the library's file entry reads them by
// (unset or empty: the default). A value the rules refuse is a usage error that names the variable.
void TakeEnvironment(SolveOptions& options, const CLI::App& solve) {
    try {
        if (solve.count("--method") == 0) options.method = FromEnvironment("KELVANI_METHOD", MethodValue).value_or("exact");
        if (solve.count("--threads") == 0) options.threads = FromEnvironment("KELVANI_THREADS", ThreadCountValue).value_or(0);
        if (solve.count("--time-limit") == 0) {
            options.time_limit = FromEnvironment("KELVANI_TIME_LIMIT", SecondsValue).value_or(0.0);
        }
        if (solve.count("--memory-limit") == 0) {
            options.memory_limit = FromEnvironment("KELVANI_MEMORY_LIMIT", BytesValue).value_or(0);
        }
    } catch (const UsageError& error) {
        throw CommandError{kExitUsage, error.what()};
    }
}

// The output folder, created when missing.
void PrepareOutputFolder(const fs::path& folder) {
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
        throw Error("the output path '" + folder.string() + "' is not a folder");
    }
    fs::create_directories(folder, error);
    if (error) throw Error("cannot create the output folder '" + folder.string() + "': " + error.message());
    if (access(folder.c_str(), W_OK) != 0) {
        throw Error("cannot write into the output folder '" + folder.string() + "': " + std::strerror(errno));
    }
}

// Prints a warning on stderr unless quiet, and keeps it for the JSON.
void Warn(SolveSummary& summary, const SolveOptions& options, const std::string& warning) {
    if (!options.quiet) std::cerr << "kelvani: warning: " << warning << '\n';
    summary.warnings.push_back(warning);
}

// Writes the region's views into the summary's folder after a solve in two or three dimensions, drawn
// from the problem the library read and the answer it found, and lists them. A picture that cannot be
// drawn is a warning: the solve's outcome stands.
void WriteViews(const Library& library, const ReadProblem& read, const Result& result, SolveSummary& summary,
                const SolveOptions& options) {
    if (summary.dimension != 2 && summary.dimension != 3) {
        Warn(summary, options, "no views written: they show problems in two or three dimensions");
        return;
    }
    const fs::path html = summary.folder / "region.html";
    const fs::path svg = summary.folder / "region.svg";
    try {
        Scene scene = SolveScene(library, ProblemDataOf(read.raw()), AnswerOf(result.raw(), summary.dimension));
        scene.report = ParseReport(summary.report_text, summary.report.string());
        WriteScene(scene, html.string(), svg.string());
    } catch (const std::exception& error) {
        Warn(summary, options, std::string("no views written: ") + error.what());
        return;
    }
    summary.views = {html, svg};
}

// The options the library solves one problem with: the command's, its cancel on Ctrl-C and, unless
// quiet, its progress line.
kelvani_options EntryOptions(const SolveOptions& options, const std::string& method, ProgressLine& progress) {
    kelvani_options entry{};
    entry.threads = static_cast<int>(std::min<long long>(options.threads, INT_MAX));
    entry.method = method == "walk" ? KELVANI_METHOD_WALK : KELVANI_METHOD_EXACT;
    entry.time_limit_seconds = options.time_limit;
    entry.memory_limit_bytes = options.memory_limit;
    entry.cancel = InterruptWatch::Cancel;
    // The pictures draw the facets around the answer.
    entry.keep_facets = options.view ? 1 : 0;
    entry.keep_corners = options.view ? 1 : 0;
    if (!options.quiet) {
        entry.progress = ProgressLine::Report;
        entry.user_data = &progress;
    }
    return entry;
}

// The text of a small file the library wrote; empty when it cannot be read.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The exit status of a run the library ended with `code`: its own, or the interruption's.
int ExitOf(int code) { return code == KELVANI_RUN_CANCELLED && InterruptWatch::Interrupted() ? kExitInterrupted : code; }

// Reads one problem file with the library's reader and solves it as its file entry does, writing the
// report and the 3-D files into the output folder; the pictures are drawn from the problem read and the
// outcome found. A failure is recorded in the summary, not thrown.
SolveSummary SolveOne(const Library& library, const ProblemFile& file, const ProblemFiles& files,
                      const SolveOptions& options, const std::string& method) {
    SolveSummary summary;
    summary.problem = file.shown;
    summary.path = file.path;
    summary.folder = file.folder;
    summary.method = method;
    try {
        PrepareOutputFolder(summary.folder);
        ProgressLine progress(file.shown);
        const kelvani_options entry = EntryOptions(options, method, progress);
        // The file's own faults come first, whatever the options: the library's first error, with its code.
        const ReadProblem read(library, file.path.string(), entry);
        if (read.code() != KELVANI_SOLVED) {
            summary.exit_status = ExitOf(read.code());
            summary.error = files.Shown(read.error());
            return summary;
        }
        summary.dimension = read.dimension();
        const std::string kind(read.raw().problem.region_kind, read.raw().region_kind_size);
        const int flags = KELVANI_WRITE_FILES;
        if (kind.size() != std::strlen(kind.c_str()) || !library.is_region_kind(kind.c_str())) {
            if (!options.lenient_kind) {
                summary.exit_status = KELVANI_SOLVE_FAILED;
                summary.error = UnknownKind(kind) + "; give --lenient-kind to solve it as zonoid, as the library's file entry does";
                return summary;
            }
            Warn(summary, options, UnknownKind(kind) + "; it is solved as zonoid");
        }
        if (chdir(summary.folder.c_str()) != 0) {
            throw Error("cannot enter the output folder '" + summary.folder.string() + "': " + std::strerror(errno));
        }

        Result result(library);
        const int code = library.solve_problem_file(&read.raw(), &entry, flags, &result.raw());
        if (code != KELVANI_SOLVED) {
            summary.exit_status = ExitOf(code);
            summary.error = files.Shown(result.raw().error);
            return summary;
        }
        summary.report = summary.folder / "slp-WMTR.dat";
        summary.report_text = FileText(summary.report);
        TakeOutcome(result.raw(), summary);
        if (!library.timestamps->empty()) summary.cpu_seconds = library.timestamps->front();
        // The record that ties the report to its problem, for the pictures; without it a view is still
        // drawn from the visualisation files, so a folder that cannot take it only warns.
        try {
            WriteViewRecord(summary.folder, file.path);
        } catch (const Error& error) {
            Warn(summary, options, files.Shown(error.what()));
        }
        if (options.view) WriteViews(library, read, result, summary, options);
    } catch (const Error& error) {
        summary.exit_status = kExitCommandFailed;
        summary.error = files.Shown(error.what());
    }
    return summary;
}

// Solves every problem in turn and prints each outcome (text) or all of them (JSON). Returns the exit
// status: that of the first problem not solved, or of an interruption.
int SolveAll(const SolveOptions& options) {
    if (std::count(options.problems.begin(), options.problems.end(), "-") > 1) {
        throw CommandError{kExitUsage, "standard input (-) can be read only once"};
    }
    const std::string& method = options.method;
    Library library;
    try {
        library = LoadLibrary(LibraryPath(options.library));
    } catch (const Error& error) {
        throw CommandError{kExitCommandFailed, error.what()};
    }
    std::optional<ProblemFiles> files;
    CopyBounds stdin_bounds;
    if (options.memory_limit > 0) stdin_bounds.bytes = options.memory_limit;
    stdin_bounds.seconds = options.time_limit;
    try {
        files.emplace(options.problems, options.out, stdin_bounds);
    } catch (const StandardInputTimedOut& error) {
        throw CommandError{KELVANI_RUN_TIMED_OUT, error.what()};
    } catch (const Error& error) {
        throw CommandError{kExitCommandFailed, error.what()};
    }

    const bool several = files->files().size() > 1;
    const InterruptWatch watch;
    nlohmann::json outcomes = nlohmann::json::array();
    int status = kExitSolved;
    bool first_printed = true;
    for (const ProblemFile& file : files->files()) {
        const SolveSummary summary = SolveOne(library, file, *files, options, method);
        if (summary.exit_status != 0) {
            std::cerr << "kelvani: " << (summary.exit_status == kExitInterrupted ? "interrupted: " : "")
                      << (several ? summary.problem + ": " : "") << summary.error << '\n';
            if (status == kExitSolved) status = summary.exit_status;
        } else if (!options.json) {
            if (several) std::cout << (first_printed ? "" : "\n") << "problem:  " << summary.problem << '\n';
            first_printed = false;
            PrintText(summary);
        }
        outcomes.push_back(JsonOf(summary));
        if (InterruptWatch::Interrupted()) {
            if (summary.exit_status == 0) std::cerr << "kelvani: interrupted\n";
            status = kExitInterrupted;
            break;
        }
    }
    if (options.json) {
        const nlohmann::json& printed = several ? outcomes : outcomes.front();
        std::cout << printed.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
    return status;
}

}  // namespace

void AddSolveCommand(CLI::App& app, int& exit_status) {
    auto options = std::make_shared<SolveOptions>();
    CLI::App* solve = app.add_subcommand(
        "solve",
        "Solve the problems in problem files and print their outcomes. A solve that runs for more than a second "
        "shows its progress on stderr; Ctrl-C cancels it.");
    solve->add_option("PROBLEM", options->problems, "Problem files; - reads one from standard input (at most --memory-limit bytes, else 1 GiB)")->required();
    solve->add_option("--out", options->out,
                      "Folder for the report and the visualisation files, created when missing; with several "
                      "problems each gets a folder of its own inside it, named after its file")
        ->capture_default_str()
        ->transform(PathOption())
        ->type_name("DIR");
    solve->add_flag("--json", options->json,
                    "Print the outcome as one JSON object (several problems: an array of them); errors too, with "
                    "their code and message");
    solve->add_flag("-q,--quiet", options->quiet, "No progress and no warnings on stderr; errors still go there");
    solve->add_flag("--view", options->view, "After a solve in two or three dimensions, also write region.html and region.svg");
    solve->add_option("--library", options->library,
                      "The library to load (default: $KELVANI_LIBRARY, else libkelvani.so beside this program, else the "
                      "installed library)")
        ->transform(PathOption())
        ->type_name("PATH");
    solve->add_option("--threads", options->threads,
                      "Threads the solve may use (default: $KELVANI_THREADS, else 0: every core; more than the "
                      "machine's cores are cut to them; the outcome is the same for any count)")
        ->transform(ThreadCountOption())
        ->type_name("N");
    solve->add_flag("--lenient-kind", options->lenient_kind,
                    "Solve a region kind that is none of the kinds as zonoid, as the library's file entry does, "
                    "with a warning (default: an error, exit status 2)");
    solve->add_option("--method", options->method,
                      "exact (the linear program over the region's vertices, certified) or walk (the facet walk in "
                      "single precision, its answer reported where it certifies); default: $KELVANI_METHOD, else "
                      "exact")
        ->transform(MethodOption())
        ->type_name("METHOD");
    solve->add_option("--time-limit", options->time_limit,
                      "Seconds each solve may take (elapsed time; default: $KELVANI_TIME_LIMIT, else 0: no limit); "
                      "past it the solve stops with exit status 5")
        ->transform(SecondsOption())
        ->type_name("SECONDS");
    solve->add_option("--memory-limit", options->memory_limit,
                      "Memory each solve's large allocations may take, in bytes or with a unit (500MB, 2GB; 1 kB = "
                      "1024 bytes; default: $KELVANI_MEMORY_LIMIT, in bytes, else 0: no limit); a solve that would "
                      "need more stops with exit status 3")
        ->transform(SizeOption())
        ->type_name("SIZE");
    solve->footer(std::string("Exit status (with several problems: that of the first one not solved):\n") +
                  kSolveExitStatusRows);
    solve->callback([options, solve, &exit_status] {
        try {
            TakeEnvironment(*options, *solve);
            exit_status = SolveAll(*options);
        } catch (const CommandError& error) {
            std::cerr << "kelvani: " << error.message << '\n';
            if (options->json) {
                std::cout << JsonError(error.exit_status, error.message).dump(2, ' ', false,
                                                                             nlohmann::json::error_handler_t::replace)
                          << '\n';
            }
            exit_status = error.exit_status;
        }
    });
}

}  // namespace kelvani::host
