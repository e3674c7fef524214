// The solution list of the file entry's record: what the report "slp-WMTR.dat" is written from.
#pragma once

#include <vector>

#include "engine/solve/outcome.h"

namespace kelvani {

// The solution list's first entry marks the two outcomes without an optimum; the list is filled with
// the marker.
inline constexpr float kUnlimitedMarker = -11.0f;
inline constexpr float kNoSolutionMarker = -22.0f;

// The solution list of a solved outcome in d dimensions: the optimal x in single precision, or d
// copies of a marker. Throws kelvani::SolveError when an entry of x does not fit a normal
// single-precision number (data far smaller or larger than the right-hand side): a report of inf or
// of a flushed zero would be wrong.
std::vector<float> SolutionList(const Outcome& outcome, int d);

}  // namespace kelvani
