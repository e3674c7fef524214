// Powers of two that bring a problem's numbers into the range where single-precision products, squares
// and sums neither overflow nor vanish in underflow, and where the exact solve's objective and
// right-hand side sit near 1. Multiplying by a power of two is exact: with the data a and the
// right-hand side b multiplied by 2^p and 2^q and the objective c by any power of two, the optimal x of
// the scaled problem is 2^(q-p) times the optimal x of the given one.
#pragma once

#include <cmath>
#include <vector>

namespace kelvani {

// Numbers of magnitude in [2^-30, 2^30) are handled as they are.
inline constexpr int kRangeExponentLimit = 30;

// The exponent e for which 2^e * `largest` lies in [1, 2) when the magnitude `largest` lies outside
// [2^-30, 2^30); 0 when it lies inside, and for 0 and values that are not finite.
inline int RangeExponent(double largest) {
    if (!(largest > 0.0) || !std::isfinite(largest)) return 0;
    const int exponent = std::ilogb(largest);  // largest = m 2^exponent with m in [1, 2)
    if (exponent >= -kRangeExponentLimit && exponent < kRangeExponentLimit) return 0;
    return -exponent;
}

// `values` times 2^exponent.
inline std::vector<double> TimesPowerOfTwo(std::vector<double> values, int exponent) {
    if (exponent != 0) {
        for (double& v : values) v = std::ldexp(v, exponent);
    }
    return values;
}

}  // namespace kelvani

namespace kelvani {

// The optimum `scaled` of a problem solved scaled, times 2^exponent: the optimum of the given problem.
// Throws kelvani::SolveError naming the entry when one does not fit a normal double.
std::vector<double> UnscaledOptimum(const std::vector<double>& scaled, int exponent);

}  // namespace kelvani
