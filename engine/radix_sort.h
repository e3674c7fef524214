// A sort of double keys by their bits, for the support function's search, which sorts the same n
// projections along a thousand directions: a few linear passes instead of n log n comparisons.
#pragma once

#include <vector>

namespace kelvani {

// Puts `indices` (0 ... keys.size()-1 on return, whatever they held) in the order of increasing
// keys[index]: a least-significant-digit radix sort of the keys' bits mapped to unsigned integers in
// the order of the doubles, so that -0 comes before +0; equal keys keep increasing indices. The keys
// must not be NaN.
void RadixSortIndices(const std::vector<double>& keys, std::vector<int>& indices);

}  // namespace kelvani
