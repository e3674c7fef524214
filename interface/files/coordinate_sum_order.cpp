// The coordinate sums as SortAlong projects a point on (1, ..., 1) (sum + 1 * x, in single precision,
// from index 0 upward; multiplying by 1 changes no float), sorted as SortAlong sorts them: std::sort
// over (key, index) pairs, so that even the order of equal sums, which std::sort does not fix, is the
// same. The key is the sum as a whole number in the same order (0 and -0 alike, every NaN the same,
// after all others), so that every comparison gives what SortAlong's comparison of the floats gives,
// at the cost of one integer comparison.

#include "interface/files/coordinate_sum_order.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace kelvani {
namespace {

// A whole number that orders floats as SortAlong's comparison does.
std::int32_t OrderKey(float sum) {
    if (std::isnan(sum)) return std::numeric_limits<std::int32_t>::max();
    std::uint32_t bits = 0;
    std::memcpy(&bits, &sum, sizeof bits);
    const auto magnitude = static_cast<std::int32_t>(bits & 0x7fffffffu);  // at most that of infinity
    return (bits >> 31) != 0 ? -magnitude : magnitude;
}

}  // namespace

std::vector<int> CoordinateSumOrder(const double* points, std::size_t n, int d) {
    std::vector<std::pair<std::int32_t, int>> keyed(n);
    const auto stride = static_cast<std::size_t>(d > 0 ? d : 0);
    for (std::size_t j = 0; j < n; ++j) {
        const double* point = points + j * stride;
        float sum = 0.0f;
        for (std::size_t i = 0; i < stride; ++i) sum = sum + static_cast<float>(point[i]);
        keyed[j] = {OrderKey(sum), static_cast<int>(j)};
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const std::pair<std::int32_t, int>& a, const std::pair<std::int32_t, int>& b) { return a.first < b.first; });
    std::vector<int> order(n);
    for (std::size_t j = 0; j < n; ++j) order[j] = keyed[j].second;
    return order;
}

}  // namespace kelvani
