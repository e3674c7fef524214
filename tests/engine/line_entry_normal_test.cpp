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
    const int n = 60000;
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
        EXPECT_EQ(kelvani::ByProjection(*projection), IndexSort(*projection));
    }
    const std::vector<double> small = {3.0, 1.0, 2.0, 1.0};
    EXPECT_EQ(kelvani::ByProjection(small), IndexSort(small));
}
