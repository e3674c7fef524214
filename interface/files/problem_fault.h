// Whether a problem as read from its file can be solved.
#pragma once

#include <string>

#include "interface/files/problem_read.h"

namespace kelvani {

// Why the problem cannot be solved, as one line that names the problem file and the place in it:
// reading stopped early (no file, a folder, the file ends, a malformed, out-of-range or too small
// token), or d, n or the objective leave nothing to solve. Empty when it can be solved.
std::string ProblemFault(const ProblemRead& problem);

}  // namespace kelvani
