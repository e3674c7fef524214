// The printing of a solve's summary: the text lines (x with the entries that are rounding noise beside
// the largest shown as 0, times with three significant digits and a unit) and the JSON object (the
// names Python's result uses, and the older names beside them), and the JSON form of an error.

#include "host/solve_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

namespace kelvani::host {
namespace {

// A default-constructed json is null, so an empty optional still yields a value to store and its
// key stays in the object.
template <typename T>
nlohmann::json OrNull(const std::optional<T>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json();
}

nlohmann::json OrNull(const std::vector<double>& values) { return values.empty() ? nlohmann::json() : nlohmann::json(values); }

// Entries of x smaller than this fraction of its largest magnitude are the solve's rounding, not part of
// the answer: the text shows them as 0 (the report and the JSON keep every digit).
constexpr double kShownAsZero = 1e-12;

std::string Significant(double value, int digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

// The entries of x, separated by blanks, with rounding noise shown as 0.
std::string ShownX(const std::vector<double>& x) {
    double largest = 0.0;
    for (const double entry : x) largest = std::max(largest, std::fabs(entry));
    std::string text;
    for (const double entry : x) {
        const double shown = std::fabs(entry) < kShownAsZero * largest ? 0.0 : entry;
        text += (text.empty() ? "" : " ") + Significant(shown, 6);
    }
    return text;
}

// Processor time is counted in whole milliseconds (the ticks of the exported timing list): below ten of
// them it would read as 0 s or as more than the elapsed time, so the text leaves it out (the JSON keeps it).
constexpr double kProcessorTimeShown = 10e-3;

// "3.21 s", "45.6 ms", "789 µs", "12.3 ns": three significant digits and a unit.
std::string Duration(double seconds) {
    const double magnitude = std::fabs(seconds);
    if (magnitude >= 1.0 || seconds == 0.0) return Significant(seconds, 3) + " s";
    if (magnitude >= 1e-3) return Significant(seconds * 1e3, 3) + " ms";
    if (magnitude >= 1e-6) return Significant(seconds * 1e6, 3) + " \u00b5s";
    return Significant(seconds * 1e9, 3) + " ns";
}

std::string Counts(const SolveSummary& summary) {
    if (summary.method == "walk") return std::to_string(summary.passes) + " passes of the walk";
    std::string counts = std::to_string(summary.oracle_calls) + " oracle calls";
    if (summary.sample_calls > 0) counts += " and " + std::to_string(summary.sample_calls) + " on a sample";
    return counts;
}

}  // namespace

const char* StatusName(int status) {
    switch (status) {
        case KELVANI_OPTIMAL: return "optimal";
        case KELVANI_UNLIMITED: return "unlimited";
        case KELVANI_NO_SOLUTION: return "no solution";
        default: return "error";
    }
}

void TakeOutcome(const kelvani_result& result, SolveSummary& summary) {
    const auto d = static_cast<std::size_t>(result.dimension);
    summary.status = result.status;
    if (result.x != nullptr) summary.x.assign(result.x, result.x + d);
    if (result.status == KELVANI_OPTIMAL) summary.objective_value = result.objective_value;
    summary.certificate = result.certificate;
    if (result.ray_point != nullptr) summary.ray_point.assign(result.ray_point, result.ray_point + d);
    if (result.direction != nullptr) summary.direction.assign(result.direction, result.direction + d);
    summary.iterations = result.iterations;
    summary.oracle_calls = result.oracle_calls;
    summary.sample_calls = result.sample_calls;
    summary.passes = result.passes;
    summary.solve_seconds = result.solve_seconds;
}

void PrintText(const SolveSummary& summary) {
    std::cout << "outcome:  " << StatusName(summary.status) << '\n';
    if (summary.status == KELVANI_OPTIMAL) std::cout << "x:        " << ShownX(summary.x) << '\n';
    if (summary.objective_value) std::cout << "c.x:      " << Significant(*summary.objective_value, 6) << '\n';
    if (summary.status == KELVANI_UNLIMITED && !summary.direction.empty()) {
        std::cout << "along:    " << ShownX(summary.direction) << " (c.x falls without bound along it)\n";
    }
    if (summary.solve_seconds) {
        std::cout << "time:     " << Duration(*summary.solve_seconds) << " elapsed";
        if (summary.cpu_seconds && *summary.cpu_seconds >= kProcessorTimeShown) {
            std::cout << ", " << Duration(*summary.cpu_seconds) << " processor time";
        }
        std::cout << '\n';
    }
    std::cout << "method:   " << summary.method << ", " << Counts(summary) << '\n';
    std::cout << "report:   " << summary.report.string() << '\n';
    std::cout << "files in: " << summary.folder.string() << '\n';
    for (const std::filesystem::path& view : summary.views) std::cout << "view:     " << view.string() << '\n';
}

nlohmann::json JsonOf(const SolveSummary& summary) {
    const bool solved = summary.exit_status == 0;
    const bool optimal = solved && summary.status == KELVANI_OPTIMAL;
    nlohmann::json out;
    out["problem"] = summary.problem == "<stdin>" ? "-" : summary.path.string();
    out["folder"] = summary.folder.string();
    out["report"] = solved ? nlohmann::json(summary.report_text) : nlohmann::json();
    out["report_file"] = solved ? nlohmann::json(summary.report.string()) : nlohmann::json();
    out["status"] = solved ? StatusName(summary.status) : "error";
    out["success"] = optimal;
    out["x"] = optimal ? nlohmann::json(summary.x) : nlohmann::json();
    out["fun"] = OrNull(summary.objective_value);
    out["a_star"] = solved ? OrNull(summary.ray_point) : nlohmann::json();
    out["y"] = solved ? OrNull(summary.direction) : nlohmann::json();
    out["certificate"] = solved ? nlohmann::json(summary.certificate) : nlohmann::json();
    out["method"] = summary.method;
    out["nit"] = summary.iterations;
    out["oracle_calls"] = summary.oracle_calls;
    out["sample_calls"] = summary.sample_calls;
    out["passes"] = summary.passes;
    out["solve_seconds"] = OrNull(summary.solve_seconds);
    out["cpu_seconds"] = OrNull(summary.cpu_seconds);
    // The names of earlier releases, kept beside the new ones for one release.
    out["outcome"] = out["status"];
    out["objective_value"] = out["fun"];
    out["views"] = nlohmann::json::array();
    for (const std::filesystem::path& view : summary.views) out["views"].push_back(view.string());
    out["warnings"] = summary.warnings;
    out["error"] = summary.exit_status == 0 ? nlohmann::json() : JsonError(summary.exit_status, summary.error)["error"];
    return out;
}

nlohmann::json JsonError(int exit_status, const std::string& message) {
    nlohmann::json out;
    // nlohmann::json reads a braced list of pairs that each start with a string as an object, not
    // an array.
    out["error"] = {{"code", exit_status}, {"message", message}};
    return out;
}

}  // namespace kelvani::host
