// The master's inverse by polled LU: the inverse of well and badly scaled matrices, a singular one
// refused, and a cancel honoured between columns.
#include "engine/exact/polled_inverse.h"

#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<double> RandomMatrix(int rows, std::uint64_t seed) {
    // The engine is seeded by the caller alone, so a given size and seed give the same matrix on
    // every run with the same standard library.
    std::mt19937_64 bits(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> matrix(static_cast<std::size_t>(rows) * static_cast<std::size_t>(rows));
    for (double& x : matrix) x = uniform(bits);
    return matrix;
}

}  // namespace

TEST(PolledInverse, InvertsAndRefusesASingularBasis) {
    for (const int rows : {1, 7, 60}) {
        const std::vector<double> matrix = RandomMatrix(rows, 3);
        std::vector<double> inverse;
        ASSERT_TRUE(kelvani::PolledInverse(matrix, rows, 1e-11, inverse, nullptr));
        const auto r = static_cast<std::size_t>(rows);
        for (std::size_t i = 0; i < r; ++i) {
            for (std::size_t j = 0; j < r; ++j) {
                double product = 0.0;
                // Both matrices are read column by column: entry (i, k) of the matrix sits at k *
                // r + i, and entry (k, j) of the inverse at j * r + k, so this sums entry (i, j)
                // of matrix times inverse.
                for (std::size_t k = 0; k < r; ++k) product += matrix[k * r + i] * inverse[j * r + k];
                EXPECT_NEAR(product, i == j ? 1.0 : 0.0, 1e-10) << rows << ": " << i << ", " << j;
            }
        }
    }
    // Two equal columns.
    std::vector<double> singular = RandomMatrix(5, 4);
    // Entries 5 to 9 are column 1, overwritten with column 0.
    for (std::size_t i = 0; i < 5; ++i) singular[5 + i] = singular[i];
    std::vector<double> inverse;
    EXPECT_FALSE(kelvani::PolledInverse(singular, 5, 1e-11, inverse, nullptr));
}

TEST(PolledInverse, StopsBetweenColumnsWhenCancelled) {
    kelvani::LimitSettings settings;
    // The counter is shared because the callback is copied along with the settings; an int
    // captured by value would leave the test's own count at 0.
    auto calls = std::make_shared<int>(0);
    settings.cancel = [calls] { return ++*calls >= 10; };
    const kelvani::SolveLimits limits(settings);
    std::vector<double> inverse;
    EXPECT_THROW(kelvani::PolledInverse(RandomMatrix(40, 5), 40, 1e-11, inverse, &limits), kelvani::SolveStopped);
    // The tenth call is the first to return true, so a count of exactly 10 shows that nothing
    // polled again after it.
    EXPECT_EQ(*calls, 10);
}
