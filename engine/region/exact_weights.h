// The weight vector of a region kind in double precision, for the exact solve.
//
// The walk keeps the single-precision weights of the engine's construction, whose clean-up sums n
// floats and so leaves them summing to 1 only within n times the float rounding (at n = 10^6 the
// zonoid weights sum to 1 - 6e-3). The exact solve derives the same formulas in double: the discrete
// choices (the zonoid's count of weighted positions, the ECH order m = trunc(1/alpha), the ECH*
// exponent 1/alpha) are made exactly as the construction makes them, so both describe the same region
// kind, and the values, the clean-up threshold and the normalising sum (a compensated one) in double.
//
// Those discrete choices are made in the precision alpha is given in: single precision for a float
// alpha (the file entry's and the walk's, whose region is the construction's), double precision for a
// double alpha (the in-memory entry's exact solve, whose alpha is the caller's double).
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "engine/region/unset_vector.h"

namespace kelvani {

// The region parameter alpha in the precision its entry took it in.
using RegionAlpha = std::variant<float, double>;

// The cleaned weights of `kind` and `alpha` for n points (the caller's `caller_weights` for
// "general"), sorted ascending. The region is the hull of the weighted means over every ordering of the
// points, so the order of the weights does not change it; ascending is the order the support oracle
// pairs with ascending projections.
std::vector<double> ExactWeights(const std::string& kind, RegionAlpha alpha, int n, const std::vector<double>& caller_weights);

// A region's n weights, ascending, held from a position on before which every weight is 0: the
// solve's form of them, in which the weights that are surely 0 (the zonoid's and ECH's leading
// positions, every geometrical weight but the last few hundred) take no room.
struct RisingWeights {
    std::size_t zeros = 0;      // leading positions of weight 0, not held
    UnsetVector<double> held;   // the weights of positions zeros .. n - 1
    std::size_t size() const { return zeros + held.size(); }
};

// The weights of ExactWeights, every pass over them side by side on large clouds, in storage made
// without zeroing it first, without the leading zeros the formula shows: the solve's, which hands them
// to its oracle.
RisingWeights ExactRisingWeights(const std::string& kind, RegionAlpha alpha, int n, const std::vector<double>& caller_weights);

}  // namespace kelvani
