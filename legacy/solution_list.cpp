// The outcome as the solution list: markers, or x rounded to single precision with its range checked.

#include "legacy/solution_list.h"

#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>

#include "engine/common/solve_error.h"

namespace kelvani {
namespace {

// Stream formatting keeps tiny values readable: 1e-50 comes out as "1e-50", where std::to_string
// would give "0.000000".
std::string Magnitude(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

std::vector<float> SolutionList(const Outcome& outcome, int d) {
    const auto size = static_cast<std::size_t>(d);
    switch (outcome.status) {
        // Only the marker lists take their length from d; the optimal list is as long as x.
        case kUnlimited: return std::vector<float>(size, kUnlimitedMarker);
        case kNoSolution: return std::vector<float>(size, kNoSolutionMarker);
        case kOptimal: break;
        case kUndecided: throw SolveError("the outcome could not be decided, so there is no solution list to report");
    }
    const std::vector<double>& x = outcome.x;
    std::vector<float> rounded(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        rounded[i] = static_cast<float>(x[i]);
        // A true zero passes. Any other finite entry must stay a normal float: 1e39 becomes
        // infinite, 1e-50 becomes zero and 1e-40 becomes subnormal with lost digits, so all three
        // are refused.
        if (x[i] != 0.0 && std::isfinite(x[i]) && !std::isnormal(rounded[i])) {
            throw SolveError("entry " + std::to_string(i + 1) + " of the optimal x is about " + Magnitude(x[i]) +
                             ", beyond the range of single precision; bring the data and the right-hand side "
                             "closer in magnitude");
        }
    }
    return rounded;
}

}  // namespace kelvani
