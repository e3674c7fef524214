// The solution list's markers of the two outcomes without an optimum, as the exported record carries
// them; the report itself is written by interface/files/report_file.h.
#pragma once

namespace kelvani {

// The solution list's first entry marks the two outcomes without an optimum; the run driver fills
// the whole list with the marker.
inline constexpr float kUnlimitedMarker = -11.0f;
inline constexpr float kNoSolutionMarker = -22.0f;

}  // namespace kelvani
