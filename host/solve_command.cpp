// `kelvani solve PROBLEM [--out DIR] [--json] [--view] [--library PATH] [--threads N] [--method M]`: solves one
// problem file through the loaded library, from inside DIR so that the report and the visualisation
// files land there, and prints the outcome.
#include <unistd.h>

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
#include "host/library.h"
#include "host/problem_head.h"
#include "host/report.h"
#include "host/view_record.h"
#include "kelvani/legacy/error.h"
#include "kelvani/kelvani.h"

namespace kelvani::host {
namespace {

namespace fs = std::filesystem;

struct SolveOptions {
    std::string problem;
    std::string out = ".";
    std::string library;
    bool json = false;
    bool view = false;
    int threads = 0;  // 0: the library chooses
    std::string method;  // empty: the library's choice (KELVANI_METHOD, else exact)
};

// What one solve gave, as printed.
struct SolveSummary {
    fs::path problem;
    fs::path folder;
    int dimension = 0;
    Report report;
    std::optional<double> objective_value;
    std::string method;
    int passes = 0;
    // The search's elapsed seconds, and its processor seconds summed over its threads.
    std::optional<double> solve_seconds;
    std::optional<double> cpu_seconds;
    // The views written with --view.
    std::vector<fs::path> views;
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

// The output folder as an absolute path, created when missing.
fs::path PrepareOutputFolder(const std::string& out) {
    const fs::path folder = fs::absolute(out);
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
        throw Error("the output path '" + folder.string() + "' is not a folder");
    }
    fs::create_directories(folder, error);
    if (error) throw Error("cannot create the output folder '" + folder.string() + "': " + error.message());
    if (access(folder.c_str(), W_OK) != 0) {
        throw Error("cannot write into the output folder '" + folder.string() + "': " + std::strerror(errno));
    }
    return folder;
}

// Calls the library's entry the way a C host does: file name first, then the folder text in a
// buffer with room for the joined path.
int CallEntry(const Library& library, const fs::path& problem) {
    std::string name = problem.filename().string();
    std::string folder = problem.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    std::vector<char> folder_buffer(folder.size() + name.size() + 1, '\0');
    folder.copy(folder_buffer.data(), folder.size());
    char* name_text = name.data();
    char* folder_text = folder_buffer.data();
    return library.solve(&name_text, &folder_text);
}

std::string ReturnCodeMeaning(int code) {
    switch (code) {
        case KELVANI_PROBLEM_REJECTED: return "the problem file was rejected";
        case KELVANI_SOLVE_FAILED: return "the solve failed";
        case KELVANI_OUT_OF_MEMORY: return "the library ran out of memory";
        case KELVANI_REPORT_UNWRITABLE: return "the library could not write its report";
        default: return "the library returned the unknown code " + std::to_string(code);
    }
}

SolveSummary Solve(const SolveOptions& options) {
    const Library library = LoadLibrary(LibraryPath(options.library));
    SolveSummary summary;
    summary.problem = fs::absolute(options.problem);
    summary.folder = PrepareOutputFolder(options.out);

    const std::optional<ProblemHead> head = ReadProblemHead(summary.problem.string());
    if (head && !IsKnownRegionKind(head->region_kind)) {
        std::cerr << "kelvani: warning: the region kind '" << Printable(head->region_kind)
                  << "' is none of zonoid, ECH, ECH*, geometrical, manual, general; it is solved as zonoid\n";
    }

    if (chdir(summary.folder.c_str()) != 0) {
        throw Error("cannot enter the output folder '" + summary.folder.string() + "': " + std::strerror(errno));
    }
    const int code = CallEntry(library, summary.problem);
    if (code == KELVANI_REPORT_UNWRITABLE) throw Error("cannot write the report into '" + summary.folder.string() + "'");
    summary.report = ReadReport((summary.folder / "slp-WMTR.dat").string());
    if (code != KELVANI_SOLVED) {
        throw Error(summary.report.outcome == Report::Outcome::kError ? summary.report.error : ReturnCodeMeaning(code));
    }

    summary.dimension = head ? static_cast<int>(head->objective.size()) : 0;
    const char* method = std::getenv("KELVANI_METHOD");
    summary.method = method != nullptr && *method != '\0' ? method : "exact";
    summary.passes = library.last_passes();
    if (!library.timestamps->empty()) {
        summary.solve_seconds = library.last_solve_seconds();
        summary.cpu_seconds = library.timestamps->front();
    }
    if (head && summary.report.outcome == Report::Outcome::kOptimal && head->objective.size() == summary.report.x.size()) {
        double value = 0.0;
        for (std::size_t i = 0; i < head->objective.size(); ++i) value += head->objective[i] * summary.report.x[i];
        summary.objective_value = value;
    }
    return summary;
}

void PrintText(const SolveSummary& summary) {
    std::cout << summary.report.text;
    if (summary.report.text.empty() || summary.report.text.back() != '\n') std::cout << '\n';
    std::cout << "\noutcome:  " << OutcomeName(summary.report.outcome) << '\n';
    if (summary.report.outcome == Report::Outcome::kOptimal) {
        std::cout << "x:       ";
        for (const double entry : summary.report.x) std::cout << ' ' << entry;
        std::cout << '\n';
    }
    if (summary.objective_value) std::cout << "c.x:      " << *summary.objective_value << '\n';
    std::cout << "method:   " << summary.method << '\n';
    if (summary.method == "walk") std::cout << "passes:   " << summary.passes << '\n';
    if (summary.solve_seconds) {
        std::cout << "time:     " << *summary.solve_seconds << " s elapsed, " << *summary.cpu_seconds
                  << " s processor time\n";
    }
    std::cout << "files in: " << summary.folder.string() << '\n';
    for (const fs::path& view : summary.views) std::cout << "view:     " << view.string() << '\n';
}

void PrintJson(const SolveSummary& summary) {
    nlohmann::json out;
    out["problem"] = summary.problem.string();
    out["folder"] = summary.folder.string();
    out["outcome"] = OutcomeName(summary.report.outcome);
    out["x"] = summary.report.outcome == Report::Outcome::kOptimal ? nlohmann::json(summary.report.x) : nlohmann::json();
    out["objective_value"] = summary.objective_value ? nlohmann::json(*summary.objective_value) : nlohmann::json();
    out["method"] = summary.method;
    out["passes"] = summary.passes;
    out["solve_seconds"] = summary.solve_seconds ? nlohmann::json(*summary.solve_seconds) : nlohmann::json();
    out["cpu_seconds"] = summary.cpu_seconds ? nlohmann::json(*summary.cpu_seconds) : nlohmann::json();
    out["report"] = summary.report.text;
    out["views"] = nlohmann::json::array();
    for (const fs::path& view : summary.views) out["views"].push_back(view.string());
    std::cout << out.dump(2) << '\n';
}

// Writes the region's views into the summary's folder after a solve in two or three dimensions and
// lists them. A picture that cannot be drawn is a warning: the solve's outcome stands.
void WriteViews(SolveSummary& summary, const std::string& library) {
    if (summary.dimension != 2 && summary.dimension != 3) {
        std::cerr << "kelvani: warning: no views written: they show problems in two or three dimensions\n";
        return;
    }
    if (const std::string problem = WriteRegionViews(summary.folder.string(), library); !problem.empty()) {
        std::cerr << "kelvani: warning: no views written: " << problem << '\n';
        return;
    }
    summary.views = {summary.folder / "region.html", summary.folder / "region.svg"};
}

void RunSolveCommand(const SolveOptions& options) {
    // The library's file entry takes its thread limit from the environment.
    if (options.threads > 0) setenv("KELVANI_THREADS", std::to_string(options.threads).c_str(), 1);
    if (!options.method.empty()) setenv("KELVANI_METHOD", options.method.c_str(), 1);
    SolveSummary summary = Solve(options);
    // The record that ties the report to its problem, for the pictures; without it a view is still
    // drawn from the visualisation files, so a folder that cannot take it only warns.
    try {
        WriteViewRecord(summary.folder, summary.problem);
    } catch (const Error& error) {
        std::cerr << "kelvani: warning: " << error.what() << '\n';
    }
    if (options.view) WriteViews(summary, options.library);
    if (options.json) {
        PrintJson(summary);
    } else {
        PrintText(summary);
    }
}

}  // namespace

void AddSolveCommand(CLI::App& app) {
    auto options = std::make_shared<SolveOptions>();
    CLI::App* solve = app.add_subcommand("solve", "Solve the problem in a problem file and print its outcome");
    solve->add_option("PROBLEM", options->problem, "The problem file")->required();
    solve->add_option("--out", options->out, "Folder for the report and the visualisation files; created when missing")
        ->capture_default_str();
    solve->add_flag("--json", options->json, "Print the outcome as one JSON object");
    solve->add_flag("--view", options->view, "After a solve in two or three dimensions, also write region.html and region.svg");
    solve->add_option("--library", options->library,
                      "The library to load (default: $KELVANI_LIBRARY, else libkelvani.so beside this program, else the installed "
                      "library)");
    solve->add_option("--threads", options->threads,
                      "Threads the solve may use (default 0: every core; the outcome is the same for any count)")
        ->check(CLI::Range(0, 4096))
        ->capture_default_str();
    solve->add_option("--method", options->method,
                      "exact (the default: the linear program over the region's vertices, certified) or walk (the "
                      "facet walk in single precision, its answer reported where it certifies)")
        ->check(CLI::IsMember({"exact", "walk"}));
    solve->callback([options] {
        try {
            RunSolveCommand(*options);
        } catch (const Error& error) {
            std::cerr << "kelvani: " << error.what() << '\n';
            throw CLI::RuntimeError(1);
        }
    });
}

}  // namespace kelvani::host
