// The report "slp-WMTR.dat" as the host reads it back.
#pragma once

#include <string>
#include <vector>

namespace kelvani::host {

struct Report {
    enum class Outcome { kOptimal, kUnlimited, kNoSolution, kError };

    Outcome outcome = Outcome::kError;
    // The optimal x as printed (6 significant digits); empty for the other outcomes.
    std::vector<double> x;
    // The message after "Error: " for an error report.
    std::string error;
    // The whole file.
    std::string text;
};

// Reads and parses the report at `path`. Throws kelvani::Error when it is missing or not a report.
Report ReadReport(const std::string& path);

// "optimal", "unlimited", "no solution" or "error".
const char* OutcomeName(Report::Outcome outcome);

}  // namespace kelvani::host
