// The chunked ratio arithmetic: one pair at a time for any d, and for d up to 6 four single-precision
// pairs in the lanes of an SSE register, each lane doing the scalar operations in the same order, so
// that the ratios agree bit for bit.

#include "engine/walk/pair_search/pair_ratios.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include <emmintrin.h>

#include "geometry/dot.h"
#include "geometry/fixed_dimension.h"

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
        if (excluded && Inside(*excluded, pair.first_position) && Inside(*excluded, pair.second_position)) {
            ratios[i] = not_a_number;
            orthogonal[i] = false;
            continue;
        }
        const S* from = rows[permutation[pair.first_position]];
        const S* to = rows[permutation[pair.second_position]];
        for (int j = 0; j < m; ++j) difference[j] = to[j] - from[j];
        const S numerator = -DotN(normal, difference, m);
        const S denominator = DotN(difference, rotation, m);
        const S ratio = numerator / denominator;
        ratios[i] = ratio;
        orthogonal[i] = (denominator == S(0) && numerator != S(0) && !std::isnan(numerator)) || ratio == infinity;
    }
}

// The pairs' arithmetic in SSE registers, one pair a lane: four single-precision pairs at a time. Each
// lane takes the operations of Rate, in the same order and on the same operands, and SSE arithmetic
// rounds each lane as the scalar instruction does.
template <typename S>
struct Lanes;

template <>
struct Lanes<float> {
    using V = __m128;
    static constexpr int kCount = 4;
    static V Zero() { return _mm_setzero_ps(); }
    static V Broadcast(float x) { return _mm_set1_ps(x); }
    static V Gather(const float* const* rows, int j) {
        return _mm_setr_ps(rows[0][j], rows[1][j], rows[2][j], rows[3][j]);
    }
    static V Add(V a, V b) { return _mm_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V Div(V a, V b) { return _mm_div_ps(a, b); }
    static V Negated(V a) { return _mm_xor_ps(a, _mm_set1_ps(-0.0f)); }
    static void Store(float* out, V a) { _mm_storeu_ps(out, a); }
    // Bit k set where lane k's denominator is zero and its numerator neither zero nor NaN, or its
    // ratio is +infinity.
    static int Orthogonal(V numerator, V denominator, V ratio) {
        const V right = _mm_and_ps(_mm_and_ps(_mm_cmpeq_ps(denominator, Zero()), _mm_cmpneq_ps(numerator, Zero())),
                                   _mm_cmpord_ps(numerator, numerator));
        const V infinite = _mm_cmpeq_ps(ratio, Broadcast(std::numeric_limits<float>::infinity()));
        return _mm_movemask_ps(_mm_or_ps(right, infinite));
    }
};

// Rates the pairs a lane each, as many whole groups of lanes as `count` holds, and the rest one at a
// time.
template <int D, typename S>
void RateFixed(const S* const* rows, const S* normal, const S* rotation, const int* permutation,
               const CriticalPair* pairs, int count, const std::optional<PositionRange>& excluded, S* ratios,
               bool* orthogonal) {
    using L = Lanes<S>;
    using V = typename L::V;
    V normal_lanes[D];
    V rotation_lanes[D];
    for (int j = 0; j < D; ++j) {
        normal_lanes[j] = L::Broadcast(normal[j]);
        rotation_lanes[j] = L::Broadcast(rotation[j]);
    }
    const S not_a_number = std::numeric_limits<S>::quiet_NaN();
    // Copied, so that the compiler need not read it again after every store to the outputs.
    const std::optional<PositionRange> skipped = excluded;
    int i = 0;
    for (; i + L::kCount <= count; i += L::kCount) {
        const S* from[L::kCount];
        const S* to[L::kCount];
#pragma GCC unroll 4
        for (int k = 0; k < L::kCount; ++k) {
            from[k] = rows[permutation[pairs[i + k].first_position]];
            to[k] = rows[permutation[pairs[i + k].second_position]];
        }
        V numerator_sum = L::Zero();
        V denominator = L::Zero();
#pragma GCC unroll 6
        for (int j = 0; j < D; ++j) {
            const V difference = L::Sub(L::Gather(to, j), L::Gather(from, j));
            numerator_sum = L::Add(numerator_sum, L::Mul(normal_lanes[j], difference));
            denominator = L::Add(denominator, L::Mul(difference, rotation_lanes[j]));
        }
        const V numerator = L::Negated(numerator_sum);
        const V ratio = L::Div(numerator, denominator);
        L::Store(ratios + i, ratio);
        const int right_angles = L::Orthogonal(numerator, denominator, ratio);
#pragma GCC unroll 4
        for (int k = 0; k < L::kCount; ++k) {
            orthogonal[i + k] = ((right_angles >> k) & 1) != 0;
            const CriticalPair& pair = pairs[i + k];
            if (skipped && Inside(*skipped, pair.first_position) && Inside(*skipped, pair.second_position)) {
                ratios[i + k] = not_a_number;
                orthogonal[i + k] = false;
            }
        }
    }
    S difference[D];
    Rate<D>(D, rows, normal, rotation, permutation, pairs + i, count - i, excluded, ratios + i, orthogonal + i,
            difference);
}

}  // namespace

template <typename S>
void RateCriticalPairs(int d, const S* const* rows, const S* normal, const S* rotation, const int* permutation,
                       const CriticalPair* pairs, int count, const std::optional<PositionRange>& excluded, S* ratios,
                       bool* orthogonal) {
    WithFixedDimension(d, [&](auto dimension) {
        constexpr int D = decltype(dimension)::value;
        if constexpr (D > 0) {
            RateFixed<D>(rows, normal, rotation, permutation, pairs, count, excluded, ratios, orthogonal);
        } else {
            std::vector<S> difference(static_cast<std::size_t>(d));
            Rate<0>(d, rows, normal, rotation, permutation, pairs, count, excluded, ratios, orthogonal,
                    difference.data());
        }
    });
}

template void RateCriticalPairs(int, const float* const*, const float*, const float*, const int*, const CriticalPair*,
                                int, const std::optional<PositionRange>&, float*, bool*);

}  // namespace kelvani
