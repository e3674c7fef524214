// The problem file read straight into the problem's numbers (problem_read.h): the text read whole
// (problem_text.h), the leading fields one at a time (field_cursor.h), the data points side by side
// (coordinate_chunks.h).
#pragma once

#include "engine/common/solve_limits.h"
#include "interface/files/field_cursor.h"
#include "interface/files/problem_read.h"

namespace kelvani {

// Reads the file at `problem.stop.path` into `problem`; the fields the file does not give keep the
// values they hold (a fresh ProblemRead: d = 3, b NaN, alpha 1, n 0), and `problem.stop` says where
// reading stopped. With AfterFault::kStop reading ends at the first fault; with kReadOn it goes on as
// formatted extraction does (field_cursor.h), and the objective entries and data points the file does
// not back are placeholders (an entry its index, a point zeros), at most 65536 numbers of them.
//
// A file whose first token cannot begin a number (binary data, a NUL byte, a word) is refused from its
// first 64 kB without reading the rest. The text and the points are claimed from `limits` before they
// are held, and `limits` are polled as the file is read (SolveStopped).
void ReadProblemFile(ProblemRead& problem, SolveLimits& limits, AfterFault after);

}  // namespace kelvani
