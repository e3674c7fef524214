// The printing of a solve's summary: the text lines and the JSON object (with null where a value does
// not apply), and the JSON form of an error.

#include "host/solve_summary.h"

#include <iostream>

namespace kelvani::host {
namespace {

// A default-constructed json is null, so an empty optional still yields a value to store and its
// key stays in the object.
template <typename T>
nlohmann::json OrNull(const std::optional<T>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json();
}

}  // namespace

// Needs `summary.report` to be set, since it is dereferenced unchecked; SolveAll calls this only
// when `exit_status` is 0, which SolveOne leaves only after reading the report.
void PrintText(const SolveSummary& summary) {
    const Report& report = *summary.report;
    std::cout << report.text;
    // The empty test must come first, because back() on an empty string is undefined.
    if (report.text.empty() || report.text.back() != '\n') std::cout << '\n';
    std::cout << "\noutcome:  " << OutcomeName(report.outcome) << '\n';
    if (report.outcome == Report::Outcome::kOptimal) {
        std::cout << "x:       ";
        for (const double entry : report.x) std::cout << ' ' << entry;
        std::cout << '\n';
    }
    if (summary.objective_value) std::cout << "c.x:      " << *summary.objective_value << '\n';
    std::cout << "method:   " << summary.method << '\n';
    if (summary.method == "walk") std::cout << "passes:   " << summary.passes << '\n';
    // One test covers both times, because SolveOne sets `cpu_seconds` together with
    // `solve_seconds`.
    if (summary.solve_seconds) {
        std::cout << "time:     " << *summary.solve_seconds << " s elapsed, " << *summary.cpu_seconds
                  << " s processor time\n";
    }
    std::cout << "files in: " << summary.folder.string() << '\n';
    for (const std::filesystem::path& view : summary.views) std::cout << "view:     " << view.string() << '\n';
}

nlohmann::json JsonOf(const SolveSummary& summary) {
    // A solve that failed before its report was read has no report; the short circuit then makes
    // `outcome` "error" and leaves `x` null.
    const bool solved = summary.report && summary.report->outcome != Report::Outcome::kError;
    const bool optimal = solved && summary.report->outcome == Report::Outcome::kOptimal;
    nlohmann::json out;
    // Standard input has no path the caller gave, so it is shown as the "-" argument that selects
    // it.
    out["problem"] = summary.problem == "<stdin>" ? "-" : summary.path.string();
    out["folder"] = summary.folder.string();
    out["outcome"] = solved ? OutcomeName(summary.report->outcome) : "error";
    out["x"] = optimal ? nlohmann::json(summary.report->x) : nlohmann::json();
    out["objective_value"] = OrNull(summary.objective_value);
    out["method"] = summary.method;
    out["passes"] = summary.passes;
    out["solve_seconds"] = OrNull(summary.solve_seconds);
    out["cpu_seconds"] = OrNull(summary.cpu_seconds);
    out["report"] = summary.report ? nlohmann::json(summary.report->text) : nlohmann::json();
    out["views"] = nlohmann::json::array();
    for (const std::filesystem::path& view : summary.views) out["views"].push_back(view.string());
    out["warnings"] = summary.warnings;
    // JsonError wraps its result in an "error" key; taking the inner object avoids nesting, so
    // status 3 gives "error": {"code": 3, "message": ...}.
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
