// The one place where an entry's options and parameters are checked, before the solve: the method, the
// thread count and the limits (from kelvani_options or the environment), and the region (kind, alpha,
// the caller's "general" weights). Each refusal is a kelvani::Error naming the field, the value and
// the range.
#pragma once

#include <string>
#include <vector>

#include "engine/common/solve_limits.h"
#include "engine/region/construction.h"
#include "engine/region/region_check.h"
#include "engine/solve/solve.h"
#include "kelvani/kelvani.h"

namespace kelvani {

// How one solve runs.
struct SolveParameters {
    SolveMethod method = SolveMethod::kExact;
    // 0 (every core the process may use) or 1 to MachineThreadLimit().
    int threads = 0;
    // The time and memory limits, cancellation and progress (limit_settings.h).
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

// The region of a problem with n points of d coordinates, checked (CheckRegion), and the weights to
// hand to the solve: for "general" the caller's, checked, rising and normalised (NormalisedCallerWeights);
// empty for every other kind. alpha and the weights in the precision the entry took them in.
template <typename Weight>
std::vector<Weight> CheckedRegionWeights(const std::string& kind, RegionAlpha alpha, int d, int n,
                                         const std::vector<Weight>& caller_weights, KindWords words) {
    const bool general = TakesCallerWeights(kind);
    CheckRegion(kind, alpha, d, n, general ? caller_weights.size() : 0, words);
    return general ? NormalisedCallerWeights(caller_weights) : std::vector<Weight>{};
}

}  // namespace kelvani
