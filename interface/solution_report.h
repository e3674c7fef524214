// The report file "slp-WMTR.dat": its name and the error report that replaces a solve's report (the
// markers of the solution list it is written from are in legacy/solution_list.h).
#pragma once

#include <string>

namespace kelvani {

// The report's fixed name, relative to the current working folder.
inline constexpr char kReportFileName[] = "slp-WMTR.dat";

// Replaces the report by the one line "Error: <message>"; line ends and other control characters
// in `message` become blanks. Returns false when the file cannot be written.
bool WriteErrorReport(const std::string& message);

}  // namespace kelvani
