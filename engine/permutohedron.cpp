/*
 * Measures how far a vector is from being majorised by the weights, and finds the nearest vector
 * that is. Both functions compare entries in descending order and sort their own copy of the
 * weights; the projection sorts indices of y instead, so its result returns in the caller's order.
 */
#include "engine/permutohedron.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace kelvani {

double MajorisationExcess(std::vector<double> lambda, std::vector<double> weights) {
    std::sort(lambda.begin(), lambda.end(), std::greater<>());
    std::sort(weights.begin(), weights.end(), std::greater<>());
    double excess = 0.0;
    double lambda_sum = 0.0;
    double weight_sum = 0.0;
    for (std::size_t j = 0; j < lambda.size() && j < weights.size(); ++j) {
        lambda_sum += lambda[j];
        weight_sum += weights[j];
        // The totals must agree, so at the last entry a shortfall counts as well: (1, 1) against
        // (2, 1) gives -1, then |2 - 3| = 1.
        const double step = j + 1 < lambda.size() ? lambda_sum - weight_sum : std::fabs(lambda_sum - weight_sum);
        if (!(step <= excess)) excess = step;  // NaN sticks
    }
    return excess;
}

std::vector<double> ProjectOntoPermutohedron(const std::vector<double>& y, std::vector<double> weights) {
    const std::size_t n = y.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return y[a] > y[b]; });
    std::sort(weights.begin(), weights.end(), std::greater<>());

    // Pool adjacent violators of v[0] >= v[1] >= ... on g = y_sorted - w_sorted; each pool holds the
    // mean of its entries and their count.
    std::vector<double> mean;
    std::vector<std::size_t> count;
    for (std::size_t i = 0; i < n; ++i) {
        // Needs at least n weights.
        mean.push_back(y[order[i]] - weights[i]);
        count.push_back(1);
        // A merge raises the earlier pool's mean, which may then exceed the pool before it, hence
        // the loop. For y = (4, 3) and w = (3, 0), the means 1 and 3 merge into 2, and the
        // projection is (2, 1).
        while (mean.size() > 1 && mean[mean.size() - 2] < mean.back()) {
            const std::size_t last = mean.size() - 1;
            const std::size_t merged = count[last - 1] + count[last];
            mean[last - 1] = (mean[last - 1] * count[last - 1] + mean[last] * count[last]) / merged;
            count[last - 1] = merged;
            mean.pop_back();
            count.pop_back();
        }
    }

    std::vector<double> projection(n);
    std::size_t i = 0;
    for (std::size_t pool = 0; pool < mean.size(); ++pool) {
        for (std::size_t k = 0; k < count[pool]; ++k, ++i) projection[order[i]] = y[order[i]] - mean[pool];
    }
    return projection;
}

}  // namespace kelvani
