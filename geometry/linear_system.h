// The small dense solver of the rotation step, in the precision of its coefficients.
#pragma once

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "kelvani/error.h"

namespace kelvani {

// Solves A x = b on the leading m x m block by Gaussian elimination: a pivot below 0.001 in magnitude
// is replaced by the first row below with a non-zero entry in its column, however small that entry is.
// Singular systems are not detected: their infinities and NaN are returned as they come. Returns b
// unchanged when m <= 0; throws kelvani::Error when A or b is smaller than the system.
template <typename S>
std::vector<S> SolveLinearSystem(int m, std::vector<std::vector<S>> A, std::vector<S> b) {
    if (m <= 0) return b;
    const auto size = static_cast<std::size_t>(m);
    bool too_small = A.size() < size || b.size() < size;
    for (std::size_t r = 0; !too_small && r < size; ++r) too_small = A[r].size() < size;
    if (too_small) throw Error("linear system of the rotation step is smaller than the dimension");

    const S pivot_bound = static_cast<S>(0.001f);
    for (std::size_t c = 0; c < size; ++c) {
        if (pivot_bound > std::fabs(A[c][c])) {
            for (std::size_t r = c + 1; r < size; ++r) {
                if (A[r][c] != S(0)) {
                    std::swap(A[c], A[r]);
                    std::swap(b[c], b[r]);
                    break;
                }
            }
        }
        const S pivot = A[c][c];
        for (std::size_t j = c; j < size; ++j) A[c][j] = A[c][j] / pivot;
        b[c] = b[c] / pivot;
        for (std::size_t r = c + 1; r < size; ++r) {
            const S f = A[r][c];
            for (std::size_t j = c; j < size; ++j) A[r][j] = A[r][j] - A[c][j] * f;
            b[r] = b[r] - f * b[c];
        }
    }

    // Back substitution on the unit upper-triangular system.
    for (std::size_t k = size - 1; k >= 1; --k) {
        for (std::size_t l = k; l-- > 0;) {
            const S e = A[l][k];
            A[l][k] = S(0);
            b[l] = b[l] - e * b[k];
        }
    }
    return b;
}

}  // namespace kelvani
