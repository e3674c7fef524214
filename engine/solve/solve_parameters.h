// The one place where an entry's options are checked, before the solve: the method, the thread count
// and the limits, from kelvani_options or the environment. Each refusal is a kelvani::SolveError naming
// the field, the value and the range. (The problem itself is checked by the solve.)
#pragma once

#include <string>

#include "engine/common/solve_limits.h"
#include "engine/region/region_check.h"
#include "engine/solve/solve.h"
#include "kelvani/kelvani.h"

namespace kelvani {

// How one solve runs: the method and the thread count (0, every core the process may use, or 1 to
// MachineThreadLimit()) of its request, and its time and memory limits, cancellation and progress
// (limit_settings.h).
struct SolveParameters {
    SolveRequest request;
    LimitSettings limits;
};

// The most threads a solve can use: every core the process may run on.
int MachineThreadLimit();

// A requested thread count as a solve takes it: 0 stays 0, a count above MachineThreadLimit() is cut
// to it (a task arena of more threads than cores gains nothing and, far enough beyond, cannot be
// made). Throws kelvani::Error naming `field` when the count is negative.
int CheckedThreadCount(long long requested, const std::string& field);

// kelvani_options (NULL for the defaults): method, threads and limits.
SolveParameters ParametersOfOptions(const kelvani_options* options);

// The file entry's without options: KELVANI_METHOD (unset or empty: exact; "exact" or "walk"),
// KELVANI_THREADS (unset or empty: 0; else a non-negative integer, cut to the machine's limit), and
// KELVANI_TIME_LIMIT and KELVANI_MEMORY_LIMIT (LimitsFromEnvironment). Throws kelvani::Error naming the
// variable for any other value.
SolveParameters ParametersFromEnvironment();

}  // namespace kelvani
