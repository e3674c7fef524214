// The solve method the entries take from the environment or from the options.
#pragma once

#include "engine/solve/solve.h"

namespace kelvani {

// KELVANI_METHOD: unset or empty for the exact solve, "exact" or "walk"; throws kelvani::Error naming
// the variable for any other value.
SolveMethod SolveMethodFromEnvironment();

// options.method: KELVANI_METHOD_EXACT or KELVANI_METHOD_WALK; throws kelvani::Error naming the field
// for any other value.
SolveMethod SolveMethodOfOption(int method);

}  // namespace kelvani
