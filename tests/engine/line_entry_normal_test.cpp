#include "engine/line_entry_normal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The order the support function has always used: std::sort of the indices by projection.
std::vector<int> IndexSort(const std::vector<double>& projection) {
    std::vector<int> order(projection.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return projection[a] < projection[b]; });
    return order;
}

}  // namespace

// Large arrays are sorted side by side only when their order is unique; with exact ties, a signed
// zero pair or a NaN the order stays the index sort's, on which the support vertex depends.
TEST(ByProjectionTest, GivesTheIndexSortsOrder) {
    std::mt19937 random(11);
    std::normal_distribution<double> gauss;
    std::uniform_int_distribution<int> level(0, 99);
    // Sorted side by side, and below that size on one thread.
    for (const int n : {60000, 300}) {
        std::vector<double> distinct(n), tied(n), signed_zeros(n), with_nan(n);
        for (int i = 0; i < n; ++i) {
            distinct[i] = gauss(random);
            tied[i] = level(random);
            signed_zeros[i] = distinct[i];
            with_nan[i] = distinct[i];
        }
        signed_zeros[10] = 0.0;
        signed_zeros[20] = -0.0;
        with_nan[30] = std::numeric_limits<double>::quiet_NaN();
        for (const std::vector<double>* projection : {&distinct, &tied, &signed_zeros, &with_nan}) {
            EXPECT_EQ(kelvani::ByProjection(*projection), IndexSort(*projection)) << n << " projections";
        }
    }
    const std::vector<double> small = {3.0, 1.0, 2.0, 1.0};
    EXPECT_EQ(kelvani::ByProjection(small), IndexSort(small));
}

// A guess (the order of a nearby direction) is sorted from where it stands when that is cheap; far
// from the order, or with ties, the answer is still the index sort's.
TEST(ByProjectionTest, GivesTheIndexSortsOrderFromAGuess) {
    std::mt19937 random(12);
    std::normal_distribution<double> gauss;
    const int n = 5000;
    std::vector<double> projection(n), nearby(n);
    for (int i = 0; i < n; ++i) {
        projection[i] = gauss(random);
        nearby[i] = projection[i] + 1e-3 * gauss(random);
    }
    std::vector<int> reversed = IndexSort(projection);
    std::reverse(reversed.begin(), reversed.end());
    std::vector<double> tied = projection;
    tied[7] = tied[8];
    // The tied pair the other way round from the index sort: in order, but not the index sort's.
    std::vector<int> tie_swapped = IndexSort(tied);
    std::iter_swap(std::find(tie_swapped.begin(), tie_swapped.end(), 7),
                   std::find(tie_swapped.begin(), tie_swapped.end(), 8));
    for (const std::vector<double>* values : {&projection, &tied}) {
        for (const std::vector<int>& guess : {IndexSort(nearby), reversed, IndexSort(*values), tie_swapped}) {
            EXPECT_EQ(kelvani::ByProjection(*values, guess), IndexSort(*values));
        }
    }
}
