// Rejects problems whose trimmed region the engine cannot build, or whose weights give no proper
// region, with a message that names the cause.
#pragma once

#include <cstddef>
#include <string>

namespace kelvani {

// Throws kelvani::Error unless d >= 1, n >= 1 and, for "general", there is one caller weight per data
// point: the sizes the engine's construction needs whatever the region parameter.
void CheckEngineSizes(const std::string& kind, int d, int n, std::size_t caller_weight_count);

// CheckEngineSizes, then throws kelvani::Error when `alpha` gives the kind's formula weights that are
// not finite or negative, cleaned weights that decrease with the position, an "ECH" order 1/alpha that
// does not fit an int, or a region that is a single point ("zonoid" and unknown words with
// alpha >= 1, or all cleaned weights equal). One data point, and the caller's "general" weights, are
// accepted as they are: the solve decides such problems directly.
void CheckRegion(const std::string& kind, float alpha, int d, int n, std::size_t caller_weight_count);

}  // namespace kelvani
