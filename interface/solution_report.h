// The report file "slp-WMTR.dat": its name, the markers of the solution list it is written from, and
// the error report that replaces a solve's report.
#pragma once

#include <string>

namespace kelvani {

// The solution list's first entry marks the two outcomes without an optimum; the run driver fills
// the whole list with the marker.
inline constexpr float kUnlimitedMarker = -11.0f;
inline constexpr float kNoSolutionMarker = -22.0f;

// The report's fixed name, relative to the current working folder.
inline constexpr char kReportFileName[] = "slp-WMTR.dat";

// Replaces the report by the one line "Error: <message>"; line ends and other control characters
// in `message` become blanks. Returns false when the file cannot be written.
bool WriteErrorReport(const std::string& message);

}  // namespace kelvani
