// What `kelvani solve` found for one problem, and how it prints it: as text, or as a JSON object.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kelvani/kelvani.h"

namespace kelvani::host {

struct SolveSummary {
    std::string problem;  // as messages show it: the path given, or "<stdin>"
    std::filesystem::path path;
    std::filesystem::path folder;
    std::filesystem::path report;  // the report the library wrote; empty after an error
    std::string report_text;       // its text
    int dimension = 0;
    // The outcome as the library found it (a KelvaniStatus and its name), with its figures.
    int status = KELVANI_ERROR;
    std::vector<double> x;
    std::optional<double> objective_value;
    std::string certificate;
    // The duals: the worst-case point a* = t c of the region (optimal, no solution) and the direction y
    // of an unlimited problem; empty where they do not apply.
    std::vector<double> ray_point;
    std::vector<double> direction;
    std::string method;
    int iterations = 0;
    int oracle_calls = 0;
    int sample_calls = 0;
    int passes = 0;
    // The solve's elapsed seconds, and its processor seconds summed over its threads.
    std::optional<double> solve_seconds;
    std::optional<double> cpu_seconds;
    // The views written with --view.
    std::vector<std::filesystem::path> views;
    std::vector<std::string> warnings;
    // 0 after a solve; else the exit status it gives and what went wrong.
    int exit_status = 0;
    std::string error;
};

// "optimal", "unlimited", "no solution" or "error", for a KelvaniStatus.
const char* StatusName(int status);

// Takes the outcome, its figures, counts and time from the library's result.
void TakeOutcome(const kelvani_result& result, SolveSummary& summary);

// The outcome, x, c.x and the time first, then the method and its counts, the report and the folder,
// and the views, one per line in a fixed layout.
void PrintText(const SolveSummary& summary);

// The same as a JSON object, with the warnings and the error ({"code", "message"}, or null).
nlohmann::json JsonOf(const SolveSummary& summary);

// The JSON object of an error that belongs to no one problem.
nlohmann::json JsonError(int exit_status, const std::string& message);

}  // namespace kelvani::host
