// The report "slp-WMTR.dat": the outcome of a solve, or the one line of an error, each time replacing
// the file whole.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/common/solve_status.h"

namespace kelvani {

// The report's fixed name, relative to the current working folder.
inline constexpr char kReportFileName[] = "slp-WMTR.dat";

// The report of an outcome: for kOptimal "The optimal solution of the SLP is: \n( " then each entry of
// `x` and ", ", then " )\n"; otherwise "The solution is unlimited" or "No solution", without a line end.
std::string SolutionReportText(SolveStatus status, const std::vector<float>& x);

// Replaces the report by the outcome's text: why it could not be written completely, or nothing.
std::optional<std::string> WriteSolutionReport(SolveStatus status, const std::vector<float>& x);

// Replaces the report by the one line "Error: <message>"; line ends and other control characters in
// `message` become blanks. Returns false when the file cannot be written completely.
bool WriteErrorReport(const std::string& message);

}  // namespace kelvani
