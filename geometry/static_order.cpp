// The sort of the data along a direction (each projection computed once, NaN projections last) that the
// exported sort, the engine's construction and the walk's start-up share.

#include "geometry/static_order.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/dot.h"

float kelvani::StaticProjection(const Vector& direction, const Point& p) {
    const int m = std::min(direction.dimension, p.dimension);
    return DotN(direction.coordinates.data(), p.coordinates.data(), m);
}

std::vector<int> kelvani::SortAlong(std::vector<Point>& data, const Vector& direction) {
    if (data.empty()) return {};

    // Each projection is computed once; the sort then sees exactly the comparisons that
    // StaticPointOrder would give on finite projections, so the resulting order is the same as
    // sorting the points themselves, without copying a point per comparison.
    std::vector<std::pair<float, int>> keyed(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) keyed[i] = {kelvani::StaticProjection(direction, data[i]), static_cast<int>(i)};
    std::sort(keyed.begin(), keyed.end(), [](const std::pair<float, int>& a, const std::pair<float, int>& b) {
        const bool a_nan = std::isnan(a.first);
        const bool b_nan = std::isnan(b.first);
        if (a_nan || b_nan) return !a_nan && b_nan;
        return b.first > a.first;
    });

    std::vector<Point> sorted;
    std::vector<int> moved_from;
    sorted.reserve(data.size());
    moved_from.reserve(data.size());
    for (const auto& entry : keyed) {
        sorted.push_back(std::move(data[static_cast<std::size_t>(entry.second)]));
        moved_from.push_back(entry.second);
    }
    data = std::move(sorted);
    return moved_from;
}
