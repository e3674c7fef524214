// The optimum of a scaled problem brought back to the given one's units; an entry beyond the range of
// double precision is an error, not a report of inf or 0.

#include "engine/region/range_exponent.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "engine/common/solve_error.h"

namespace kelvani {

std::vector<double> UnscaledOptimum(const std::vector<double>& scaled, int exponent) {
    const std::vector<double> x = TimesPowerOfTwo(scaled, exponent);
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (scaled[i] != 0.0 && std::isfinite(scaled[i]) && !std::isnormal(x[i])) {
            throw SolveError("entry " + std::to_string(i + 1) + " of the optimal x is about 2^" +
                             std::to_string(std::ilogb(scaled[i]) + exponent) +
                             ", beyond the range of double precision; bring the data and the right-hand side "
                             "closer in magnitude");
        }
    }
    return x;
}

}  // namespace kelvani
