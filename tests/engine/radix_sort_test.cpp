/*
 * Tests RadixSortIndices against a comparison sort that spells out the same order. Hand-picked
 * edge cases and three random sets of 3000 keys go through both, and the index vectors must be
 * equal.
 */
#include "engine/radix_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

// What the radix sort promises, written as comparisons: by value, -0 before +0, and equal keys by
// increasing index.
std::vector<int> ExpectedOrder(const std::vector<double>& keys) {
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Starting from increasing indices, the stable sort leaves equal keys in index order. Since -0
    // == +0, the sign decides only between zeros: {0, -0, 0, -0} gives 1, 3, 0, 2. A NaN key would
    // break this comparison's ordering, and none is used.
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        const double x = keys[static_cast<std::size_t>(a)];
        const double y = keys[static_cast<std::size_t>(b)];
        if (x != y) return x < y;
        return std::signbit(x) && !std::signbit(y);
    });
    return order;
}

}  // namespace

TEST(RadixSortTest, OrdersKeysAsTheirValuesWithSignedZerosAndTiesInIndexOrder) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    std::mt19937_64 random(5);
    std::normal_distribution<double> gauss;
    std::uniform_int_distribution<int> level(-3, 3);
    std::uniform_int_distribution<int> exponent(-1000, 1000);

    std::vector<std::vector<double>> cases = {
        {},
        {2.5},
        {0.0, -0.0, 0.0, -0.0},
        {infinity, -infinity, 1e308, -1e308, tiny, -tiny, 0.0, -0.0, 1.0, -1.0},
    };
    std::vector<double> spread(3000), levels(3000), magnitudes(3000);
    for (std::size_t i = 0; i < spread.size(); ++i) {
        spread[i] = gauss(random);
        // Seven values over 3000 keys make long runs of ties.
        levels[i] = level(random);
        // Exponents from -1000 to 1000 vary the high bits of the keys widely without overflowing.
        magnitudes[i] = std::ldexp(gauss(random), exponent(random));
    }
    cases.push_back(spread);
    cases.push_back(levels);
    cases.push_back(magnitudes);

    for (const std::vector<double>& keys : cases) {
        // The sort must also set the length: to 0 for no keys, to 3000 for the random sets.
        std::vector<int> indices = {7, 7, 7};  // whatever the array held before
        kelvani::RadixSortIndices(keys, indices);
        EXPECT_EQ(indices, ExpectedOrder(keys)) << keys.size() << " keys";
    }
}
