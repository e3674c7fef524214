// The limits of a solve as the entries take them: from the caller's kelvani_options, or, for the file
// entry called without options, from the environment.
#pragma once

#include "engine/common/solve_limits.h"
#include "kelvani/kelvani.h"

namespace kelvani {

// The options' time limit, memory limit and callbacks. Throws kelvani::SolveError naming the field when the
// time limit is negative or not a number.
LimitSettings LimitsOf(const kelvani_options& options);

// KELVANI_TIME_LIMIT (seconds, a non-negative decimal number) and KELVANI_MEMORY_LIMIT (bytes, a
// non-negative integer); unset, empty or 0 for no limit. Throws kelvani::SolveError naming the variable for
// any other value.
LimitSettings LimitsFromEnvironment();

}  // namespace kelvani
