// The weights of the region kinds, worked out for the judge on their own: binomial coefficients from
// the log-gamma function, powers in extended precision. The discrete choices are the kinds' own
// definitions for a single-precision alpha: the zonoid's n alpha and the ECH order trunc(1/alpha) are
// taken in single precision, as the problem file's alpha is one.
#pragma once

#include <string>
#include <vector>

namespace kelvani::testsupport {

// The cleaned weights (below 1/(100 n) set to 0, the rest summing to 1) of `kind` with `alpha` for n
// points, by position. Every word but "ECH", "ECH*", "geometrical" and "manual" weighs as "zonoid".
std::vector<double> ReferenceWeights(const std::string& kind, float alpha, int n);

}  // namespace kelvani::testsupport
