// The solve method the file entry takes from the environment.
#pragma once

#include "engine/solve/solve.h"

namespace kelvani {

// KELVANI_METHOD: unset or empty for the exact solve, "exact" or "walk"; throws kelvani::Error naming
// the variable for any other value.
SolveMethod SolveMethodFromEnvironment();

}  // namespace kelvani
