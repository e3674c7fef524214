/*
 * Rates critical pairs by how far the normal must turn along the rotation before the pair's two
 * points project equally. The public template switches on the dimension: 2 to 6 use a stack buffer
 * and a loop bound fixed at compile time, other dimensions a heap buffer and a run-time bound.
 * Both routes end in the same loop, which writes one ratio and one flag per pair at the pair's own
 * index in the caller's arrays.
 */
#include "engine/pair_ratios.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "geometry/dot.h"

namespace kelvani {
namespace {

bool Inside(const PositionRange& range, int position) { return range.first <= position && position <= range.last; }

// Dimension D when positive, else `d` at run time (with `difference` of d entries given by the caller).
template <int D, typename S>
void Rate(int d, const S* const* rows, const S* normal, const S* rotation, const int* permutation,
          const CriticalPair* pairs, int count, const std::optional<PositionRange>& excluded, S* ratios,
          bool* orthogonal, S* difference) {
    const int m = D > 0 ? D : d;
    const S not_a_number = std::numeric_limits<S>::quiet_NaN();
    const S infinity = std::numeric_limits<S>::infinity();
    for (int i = 0; i < count; ++i) {
        const CriticalPair& pair = pairs[i];
        // Only a pair with both ends in the range is skipped: with 3 to 5 excluded, (3, 5) gets
        // NaN but (2, 4) is rated. The entry is still written, so results stay aligned with the
        // pairs.
        if (excluded && Inside(*excluded, pair.first_position) && Inside(*excluded, pair.second_position)) {
            ratios[i] = not_a_number;
            orthogonal[i] = false;
            continue;
        }
        const S* from = rows[permutation[pair.first_position]];
        const S* to = rows[permutation[pair.second_position]];
        for (int j = 0; j < m; ++j) difference[j] = to[j] - from[j];
        // The ratio is the t that solves (normal + t * rotation) . difference = 0: products of -2
        // with the normal and 4 with the rotation give 2 / 4 = 0.5.
        const S numerator = -DotN(normal, difference, m);
        const S denominator = DotN(difference, rotation, m);
        const S ratio = numerator / denominator;
        ratios[i] = ratio;
        // A zero denominator counts whatever the sign of the infinity it gives, while 0 / 0 does
        // not. NaN != 0 holds, so a NaN numerator needs its own test. The last term catches a
        // quotient that overflows to plus infinity.
        orthogonal[i] = (denominator == S(0) && numerator != S(0) && !std::isnan(numerator)) || ratio == infinity;
    }
}

template <int D, typename S>
void RateFixed(const S* const* rows, const S* normal, const S* rotation, const int* permutation,
               const CriticalPair* pairs, int count, const std::optional<PositionRange>& excluded, S* ratios,
               bool* orthogonal) {
    S difference[D];
    Rate<D>(D, rows, normal, rotation, permutation, pairs, count, excluded, ratios, orthogonal, difference);
}

}  // namespace

template <typename S>
void RateCriticalPairs(int d, const S* const* rows, const S* normal, const S* rotation, const int* permutation,
                       const CriticalPair* pairs, int count, const std::optional<PositionRange>& excluded, S* ratios,
                       bool* orthogonal) {
    switch (d) {
        case 2: return RateFixed<2>(rows, normal, rotation, permutation, pairs, count, excluded, ratios, orthogonal);
        case 3: return RateFixed<3>(rows, normal, rotation, permutation, pairs, count, excluded, ratios, orthogonal);
        case 4: return RateFixed<4>(rows, normal, rotation, permutation, pairs, count, excluded, ratios, orthogonal);
        case 5: return RateFixed<5>(rows, normal, rotation, permutation, pairs, count, excluded, ratios, orthogonal);
        case 6: return RateFixed<6>(rows, normal, rotation, permutation, pairs, count, excluded, ratios, orthogonal);
        default: {
            std::vector<S> difference(static_cast<std::size_t>(d));
            Rate<0>(d, rows, normal, rotation, permutation, pairs, count, excluded, ratios, orthogonal,
                    difference.data());
        }
    }
}

// The template's body is visible only here, so other files can link just these two scalar types.
template void RateCriticalPairs(int, const float* const*, const float*, const float*, const int*, const CriticalPair*,
                                int, const std::optional<PositionRange>&, float*, bool*);
template void RateCriticalPairs(int, const double* const*, const double*, const double*, const int*,
                                const CriticalPair*, int, const std::optional<PositionRange>&, double*, bool*);

}  // namespace kelvani
