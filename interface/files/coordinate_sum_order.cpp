// The coordinate sums as SortAlong projects a point on (1, ..., 1) (sum + 1 * x, in single precision,
// from index 0 upward; multiplying by 1 changes no float), sorted as SortAlong sorts them: std::sort
// over (sum, index) pairs with its comparison, so that even the order of equal sums, which std::sort
// does not fix, is the same.

#include "interface/files/coordinate_sum_order.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kelvani {

std::vector<int> CoordinateSumOrder(const double* points, std::size_t n, int d) {
    std::vector<std::pair<float, int>> keyed(n);
    const auto stride = static_cast<std::size_t>(d > 0 ? d : 0);
    for (std::size_t j = 0; j < n; ++j) {
        const double* point = points + j * stride;
        float sum = 0.0f;
        for (std::size_t i = 0; i < stride; ++i) sum = sum + static_cast<float>(point[i]);
        keyed[j] = {sum, static_cast<int>(j)};
    }
    std::sort(keyed.begin(), keyed.end(), [](const std::pair<float, int>& a, const std::pair<float, int>& b) {
        const bool a_nan = std::isnan(a.first);
        const bool b_nan = std::isnan(b.first);
        if (a_nan || b_nan) return !a_nan && b_nan;
        return b.first > a.first;
    });
    std::vector<int> order(n);
    for (std::size_t j = 0; j < n; ++j) order[j] = keyed[j].second;
    return order;
}

}  // namespace kelvani
