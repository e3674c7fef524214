// The result of the in-memory entry: filling the caller's kelvani_result from the outcome, and
// releasing it.
#pragma once

#include "engine/solve/outcome.h"
#include "kelvani/kelvani.h"

namespace kelvani {

// An empty result: no arrays, NaN values, empty texts.
kelvani_result EmptyResult(int status);

// Fills `result` (taken as empty) from `outcome`, whose arrays of d entries are released as they are
// copied. Throws std::bad_alloc when an array cannot be allocated; what was allocated stays in
// `result` for ReleaseResult.
void FillResult(Outcome&& outcome, int dimension, kelvani_result& result);

// Frees every array of `result` and leaves it empty.
void ReleaseResult(kelvani_result& result);

}  // namespace kelvani
