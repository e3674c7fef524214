// The small dense solver of the rotation step, in the precision of its coefficients.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "kelvani/legacy/error.h"

namespace kelvani {

// Solves A x = b in place by Gaussian elimination, for the m x m matrix `a` stored row after row: a
// pivot below 0.001 in magnitude is replaced by the first row below with a non-zero entry in its
// column, however small that entry is. On return `b` holds x and `a` is spent. Singular systems are
// not detected: their infinities and NaN are returned as they come.
template <typename S>
void SolveInPlace(int m, S* a, S* b) {
    if (m <= 0) return;
    const auto size = static_cast<std::size_t>(m);
    const auto at = [a, size](std::size_t r, std::size_t c) -> S& { return a[r * size + c]; };
    const S pivot_bound = static_cast<S>(0.001f);
    for (std::size_t c = 0; c < size; ++c) {
        if (pivot_bound > std::fabs(at(c, c))) {
            for (std::size_t r = c + 1; r < size; ++r) {
                if (at(r, c) != S(0)) {
                    std::swap_ranges(&at(c, 0), &at(c, 0) + size, &at(r, 0));
                    std::swap(b[c], b[r]);
                    break;
                }
            }
        }
        const S pivot = at(c, c);
        for (std::size_t j = c; j < size; ++j) at(c, j) = at(c, j) / pivot;
        b[c] = b[c] / pivot;
        for (std::size_t r = c + 1; r < size; ++r) {
            const S f = at(r, c);
            for (std::size_t j = c; j < size; ++j) at(r, j) = at(r, j) - at(c, j) * f;
            b[r] = b[r] - f * b[c];
        }
    }

    // Back substitution on the unit upper-triangular system.
    for (std::size_t k = size - 1; k >= 1; --k) {
        for (std::size_t l = k; l-- > 0;) {
            const S e = at(l, k);
            at(l, k) = S(0);
            b[l] = b[l] - e * b[k];
        }
    }
}

// SolveInPlace on the leading m x m block of the rows A. Returns b unchanged when m <= 0; throws
// kelvani::Error when A or b is smaller than the system.
template <typename S>
std::vector<S> SolveLinearSystem(int m, const std::vector<std::vector<S>>& A, std::vector<S> b) {
    if (m <= 0) return b;
    const auto size = static_cast<std::size_t>(m);
    bool too_small = A.size() < size || b.size() < size;
    for (std::size_t r = 0; !too_small && r < size; ++r) too_small = A[r].size() < size;
    if (too_small) throw Error("linear system of the rotation step is smaller than the dimension");
    std::vector<S> a(size * size);
    for (std::size_t r = 0; r < size; ++r) std::copy(A[r].begin(), A[r].begin() + m, a.begin() + r * size);
    SolveInPlace(m, a.data(), b.data());
    return b;
}

}  // namespace kelvani
