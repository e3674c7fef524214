#include "kelvani/kface.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "kelvani/error.h"

std::vector<float> kFace::SolveLinearSystem(std::vector<std::vector<float>> A, std::vector<float> b) const {
    const int m = dimension;
    if (m <= 0) return b;
    const auto size = static_cast<std::size_t>(m);
    bool too_small = A.size() < size || b.size() < size;
    for (std::size_t r = 0; !too_small && r < size; ++r) too_small = A[r].size() < size;
    if (too_small) throw kelvani::Error("linear system of the rotation step is smaller than the dimension");

    // Forward elimination with the face's pivoting rule: a pivot below 0.001 in magnitude is replaced
    // by the first row below with a non-zero entry in its column, however small that entry is.
    for (std::size_t c = 0; c < size; ++c) {
        if (0.001f > std::fabs(A[c][c])) {
            for (std::size_t r = c + 1; r < size; ++r) {
                if (A[r][c] != 0.0f) {
                    std::swap(A[c], A[r]);
                    std::swap(b[c], b[r]);
                    break;
                }
            }
        }
        const float pivot = A[c][c];
        for (std::size_t j = c; j < size; ++j) A[c][j] = A[c][j] / pivot;
        b[c] = b[c] / pivot;
        for (std::size_t r = c + 1; r < size; ++r) {
            const float f = A[r][c];
            for (std::size_t j = c; j < size; ++j) A[r][j] = A[r][j] - A[c][j] * f;
            b[r] = b[r] - f * b[c];
        }
    }

    // Back substitution on the unit upper-triangular system.
    for (std::size_t k = size - 1; k >= 1; --k) {
        for (std::size_t l = k; l-- > 0;) {
            const float e = A[l][k];
            A[l][k] = 0.0f;
            b[l] = b[l] - e * b[k];
        }
    }
    return b;
}
