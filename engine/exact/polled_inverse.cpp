// Right-looking LU with partial pivoting on the column-major matrix, then the inverse as the solution of
// L U X = P, one column of X at a time.

#include "engine/exact/polled_inverse.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <utility>

namespace kelvani {
namespace {

// Entries eliminated between two polls, and columns of a substitution (each up to a few thousand
// entries): a millisecond or so of work.
constexpr std::size_t kEntriesPerPoll = std::size_t{1} << 21;
constexpr std::size_t kColumnsPerPoll = 512;

}  // namespace

bool PolledInverse(std::vector<double> matrix, int rows, double tolerance, std::vector<double>& inverse,
                   const SolveLimits* limits) {
    const auto r = static_cast<std::size_t>(rows);
    const auto at = [r](std::size_t i, std::size_t j) { return j * r + i; };
    std::vector<std::size_t> row_of(r);  // row_of[i]: the original row now at row i
    std::iota(row_of.begin(), row_of.end(), std::size_t{0});
    double smallest_pivot = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < r; ++k) {
        if (limits != nullptr) limits->Poll();
        std::size_t pivot = k;
        for (std::size_t i = k + 1; i < r; ++i) {
            if (std::fabs(matrix[at(i, k)]) > std::fabs(matrix[at(pivot, k)])) pivot = i;
        }
        if (pivot != k) {
            for (std::size_t j = 0; j < r; ++j) std::swap(matrix[at(k, j)], matrix[at(pivot, j)]);
            std::swap(row_of[k], row_of[pivot]);
        }
        const double diagonal = matrix[at(k, k)];
        smallest_pivot = std::min(smallest_pivot, std::fabs(diagonal));
        if (diagonal == 0.0) return false;
        for (std::size_t i = k + 1; i < r; ++i) matrix[at(i, k)] /= diagonal;
        // At thousands of rows one column's elimination is millions of entries: polled every few
        // columns of it.
        const std::size_t per_poll = std::max<std::size_t>(1, kEntriesPerPoll / (r - k));
        for (std::size_t j = k + 1; j < r; ++j) {
            if (limits != nullptr && (j - k) % per_poll == 0) limits->Poll();
            const double pivot_row = matrix[at(k, j)];
            if (pivot_row == 0.0) continue;
            for (std::size_t i = k + 1; i < r; ++i) matrix[at(i, j)] -= matrix[at(i, k)] * pivot_row;
        }
    }
    double largest = 1.0;
    for (const double v : matrix) largest = std::max(largest, std::fabs(v));
    if (!(smallest_pivot > tolerance * largest)) return false;

    // Column c of the inverse solves L U x = e_c with the rows permuted: (P e_c)_i = 1 where row_of[i] = c.
    inverse.assign(r * r, 0.0);
    std::vector<std::size_t> position(r);
    for (std::size_t i = 0; i < r; ++i) position[row_of[i]] = i;
    std::vector<double> x(r);
    for (std::size_t c = 0; c < r; ++c) {
        if (limits != nullptr) limits->Poll();
        std::fill(x.begin(), x.end(), 0.0);
        x[position[c]] = 1.0;
        for (std::size_t j = 0; j < r; ++j) {  // L, unit diagonal, forward
            if (limits != nullptr && j % kColumnsPerPoll == 0) limits->Poll();
            if (x[j] == 0.0) continue;
            for (std::size_t i = j + 1; i < r; ++i) x[i] -= matrix[at(i, j)] * x[j];
        }
        for (std::size_t j = r; j-- > 0;) {  // U, backward
            if (limits != nullptr && j % kColumnsPerPoll == 0) limits->Poll();
            x[j] /= matrix[at(j, j)];
            if (x[j] == 0.0) continue;
            for (std::size_t i = 0; i < j; ++i) x[i] -= matrix[at(i, j)] * x[j];
        }
        std::copy(x.begin(), x.end(), inverse.begin() + static_cast<std::ptrdiff_t>(c * r));
    }
    return true;
}

}  // namespace kelvani
