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
#include "host/problem_head.h"
#include "host/progress_line.h"
#include "host/report.h"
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
    std::string method;  // empty: KELVANI_METHOD, else exact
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

// The method to solve by: --method, else the environment's KELVANI_METHOD, else exact.
std::string ChosenMethod(const SolveOptions& options) {
    if (!options.method.empty()) return options.method;
    const char* from_environment = std::getenv("KELVANI_METHOD");
    if (from_environment == nullptr || *from_environment == '\0') return "exact";
    const std::string method = from_environment;
    if (method != "exact" && method != "walk") {
        throw CommandError{kExitUsage, "KELVANI_METHOD = '" + Printable(method) + "' is not a method: give exact or walk"};
    }
    return method;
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

// Calls the library's entry the way a C host does: file name first, then the folder text in a
// buffer with room for the joined path.
int CallEntry(const Library& library, const fs::path& problem, const kelvani_options& options) {
    std::string name = problem.filename().string();
    std::string folder = problem.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    std::vector<char> folder_buffer(folder.size() + name.size() + 1, '\0');
    folder.copy(folder_buffer.data(), folder.size());
    char* name_text = name.data();
    char* folder_text = folder_buffer.data();
    return library.solve_file(&name_text, &folder_text, &options);
}

std::string ReturnCodeMeaning(int code) {
    switch (code) {
        case KELVANI_PROBLEM_REJECTED: return "the problem file was rejected";
        case KELVANI_SOLVE_FAILED: return "the solve failed";
        case KELVANI_OUT_OF_MEMORY: return "the library ran out of memory";
        case KELVANI_REPORT_UNWRITABLE: return "the library could not write its report";
        case KELVANI_RUN_TIMED_OUT: return "the time limit passed";
        case KELVANI_RUN_CANCELLED: return "the solve was cancelled";
        default: return "the library returned the unknown code " + std::to_string(code);
    }
}

// Prints a warning on stderr unless quiet, and keeps it for the JSON.
void Warn(SolveSummary& summary, const SolveOptions& options, const std::string& warning) {
    if (!options.quiet) std::cerr << "kelvani: warning: " << warning << '\n';
    summary.warnings.push_back(warning);
}

// Writes the region's views into the summary's folder after a solve in two or three dimensions and
// lists them. A picture that cannot be drawn is a warning: the solve's outcome stands.
void WriteViews(SolveSummary& summary, const SolveOptions& options) {
    if (summary.dimension != 2 && summary.dimension != 3) {
        Warn(summary, options, "no views written: they show problems in two or three dimensions");
        return;
    }
    if (const std::string problem = WriteRegionViews(summary.folder.string(), options.library); !problem.empty()) {
        Warn(summary, options, "no views written: " + problem);
        return;
    }
    summary.views = {summary.folder / "region.html", summary.folder / "region.svg"};
}

// Solves one problem file. A failure is recorded in the summary, not thrown.
SolveSummary SolveOne(const Library& library, const ProblemFile& file, const ProblemFiles& files,
                      const SolveOptions& options, const std::string& method) {
    SolveSummary summary;
    summary.problem = file.shown;
    summary.path = file.path;
    summary.folder = file.folder;
    summary.method = method;
    try {
        PrepareOutputFolder(summary.folder);
        const std::optional<ProblemHead> head = ReadProblemHead(file.path.string());
        if (head && !IsKnownRegionKind(head->region_kind)) {
            const std::string kind = "the region kind '" + Printable(head->region_kind) +
                                     "' is none of zonoid, ECH, ECH*, geometrical, manual, general";
            if (!options.lenient_kind) {
                summary.exit_status = KELVANI_SOLVE_FAILED;
                summary.error = kind + "; give --lenient-kind to solve it as zonoid, as the library's file entry does";
                return summary;
            }
            Warn(summary, options, kind + "; it is solved as zonoid");
        }
        if (chdir(summary.folder.c_str()) != 0) {
            throw Error("cannot enter the output folder '" + summary.folder.string() + "': " + std::strerror(errno));
        }

        kelvani_options entry{};
        entry.threads = static_cast<int>(std::min<long long>(options.threads, INT_MAX));
        entry.method = method == "walk" ? KELVANI_METHOD_WALK : KELVANI_METHOD_EXACT;
        entry.time_limit_seconds = options.time_limit;
        entry.memory_limit_bytes = options.memory_limit;
        entry.cancel = InterruptWatch::Cancel;
        ProgressLine progress(file.shown);
        if (!options.quiet) {
            entry.progress = ProgressLine::Report;
            entry.user_data = &progress;
        }
        // An earlier report goes first, so that a report found after the call is this call's.
        const fs::path report_file = summary.folder / "slp-WMTR.dat";
        std::error_code ignored;
        const bool no_earlier_report = !fs::is_regular_file(report_file, ignored) || fs::remove(report_file, ignored);
        const int code = CallEntry(library, file.path, entry);
        if (code == KELVANI_REPORT_UNWRITABLE) {
            summary.exit_status = code;
            summary.error = "cannot write the report into '" + summary.folder.string() + "'";
            // The report names the file that could not be written, when its error line could be.
            if (no_earlier_report && fs::is_regular_file(report_file, ignored)) {
                const Report left = ReadReport(report_file.string());
                if (left.outcome == Report::Outcome::kError) summary.error = files.Shown(left.error);
            }
            return summary;
        }
        summary.report = ReadReport(report_file.string());
        if (code != KELVANI_SOLVED) {
            summary.exit_status = code == KELVANI_RUN_CANCELLED && InterruptWatch::Interrupted() ? kExitInterrupted : code;
            summary.error = files.Shown(summary.report->outcome == Report::Outcome::kError ? summary.report->error
                                                                                          : ReturnCodeMeaning(code));
            return summary;
        }

        summary.dimension = head ? static_cast<int>(head->objective.size()) : 0;
        summary.passes = library.last_passes();
        if (!library.timestamps->empty()) {
            summary.solve_seconds = library.last_solve_seconds();
            summary.cpu_seconds = library.timestamps->front();
        }
        const Report& report = *summary.report;
        if (head && report.outcome == Report::Outcome::kOptimal && head->objective.size() == report.x.size()) {
            double value = 0.0;
            for (std::size_t i = 0; i < head->objective.size(); ++i) value += head->objective[i] * report.x[i];
            summary.objective_value = value;
        }
        // The record that ties the report to its problem, for the pictures; without it a view is still
        // drawn from the visualisation files, so a folder that cannot take it only warns.
        try {
            WriteViewRecord(summary.folder, file.path);
        } catch (const Error& error) {
            Warn(summary, options, files.Shown(error.what()));
        }
        if (options.view) WriteViews(summary, options);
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
    const std::string method = ChosenMethod(options);
    Library library;
    try {
        library = LoadLibrary(LibraryPath(options.library));
    } catch (const Error& error) {
        throw CommandError{kExitCommandFailed, error.what()};
    }
    std::optional<ProblemFiles> files;
    try {
        files.emplace(options.problems, options.out);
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
    solve->add_option("PROBLEM", options->problems, "Problem files; - reads one from standard input")->required();
    solve->add_option("--out", options->out,
                      "Folder for the report and the visualisation files, created when missing; with several "
                      "problems each gets a folder of its own inside it, named after its file")
        ->capture_default_str();
    solve->add_flag("--json", options->json,
                    "Print the outcome as one JSON object (several problems: an array of them); errors too, with "
                    "their code and message");
    solve->add_flag("-q,--quiet", options->quiet, "No progress and no warnings on stderr; errors still go there");
    solve->add_flag("--view", options->view, "After a solve in two or three dimensions, also write region.html and region.svg");
    solve->add_option("--library", options->library,
                      "The library to load (default: $KELVANI_LIBRARY, else libkelvani.so beside this program, else the "
                      "installed library)");
    solve->add_option("--threads", options->threads,
                      "Threads the solve may use (default 0: every core; more than the machine's cores are cut to "
                      "them; the outcome is the same for any count)")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    solve->add_flag("--lenient-kind", options->lenient_kind,
                    "Solve a region kind that is none of the kinds as zonoid, as the library's file entry does, "
                    "with a warning (default: an error, exit status 2)");
    solve->add_option("--method", options->method,
                      "exact (the linear program over the region's vertices, certified) or walk (the facet walk in "
                      "single precision, its answer reported where it certifies); default: $KELVANI_METHOD, else "
                      "exact")
        ->check(CLI::IsMember({"exact", "walk"}));
    solve->add_option("--time-limit", options->time_limit,
                      "Seconds each solve may take (elapsed time; default 0: no limit); past it the solve stops with "
                      "exit status 5")
        ->check(CLI::NonNegativeNumber);
    solve->add_option("--memory-limit", options->memory_limit,
                      "Memory each solve's large allocations may take, in bytes or with a unit (500MB, 2GB; 1 kB = "
                      "1024 bytes; default 0: no limit); a solve that would need more stops with exit status 3")
        ->transform(CLI::AsSizeValue(false));
    solve->footer(kExitStatusHelp);
    solve->callback([options, &exit_status] {
        try {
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
