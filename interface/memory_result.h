// The result of the in-memory entry: filling the caller's kelvani_result, and releasing it.
#pragma once

#include <list>
#include <vector>

#include "engine/solve/solve.h"
#include "kelvani/legacy/facet.h"
#include "kelvani/kelvani.h"

namespace kelvani {

// An empty result: no arrays, NaN values, empty texts.
kelvani_result EmptyResult(int status);

// Fills `result` (taken as empty) from the outcome of a solve of objective c, with `facets` as the
// kept facets. Throws std::bad_alloc when an array cannot be allocated; what was allocated stays in
// `result` for ReleaseResult.
void FillResult(const SolveOutcome& outcome, const std::vector<double>& objective, const std::list<Facet>& facets,
                kelvani_result& result);

// Frees every array of `result` and leaves it empty.
void ReleaseResult(kelvani_result& result);

}  // namespace kelvani
