// What `kelvani solve` found for one problem, and how it prints it: as text, or as a JSON object.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/report.h"

namespace kelvani::host {

struct SolveSummary {
    std::string problem;  // as messages show it: the path given, or "<stdin>"
    std::filesystem::path path;
    std::filesystem::path folder;
    int dimension = 0;
    std::optional<Report> report;
    std::optional<double> objective_value;
    std::string method;
    int passes = 0;
    // The search's elapsed seconds, and its processor seconds summed over its threads.
    std::optional<double> solve_seconds;
    std::optional<double> cpu_seconds;
    // The views written with --view.
    std::vector<std::filesystem::path> views;
    std::vector<std::string> warnings;
    // 0 after a solve; else the exit status it gives and what went wrong.
    int exit_status = 0;
    std::string error;
};

// The report, the outcome, x, c.x, the method, the passes of the walk, the time, the folder and the
// views, one per line.
void PrintText(const SolveSummary& summary);

// The same as a JSON object, with the warnings and the error ({"code", "message"}, or null).
nlohmann::json JsonOf(const SolveSummary& summary);

// The JSON object of an error that belongs to no one problem.
nlohmann::json JsonError(int exit_status, const std::string& message);

}  // namespace kelvani::host
