// The double-precision copy of the data and weights that judges the walk's answers, and its support
// function by one sort of the projections.

#include "engine/walk/weighted_cloud.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <numeric>
#include <string>
#include <utility>

#include "geometry/dot.h"
#include "kelvani/legacy/error.h"

namespace kelvani {

// Builds a flat double-precision table from the points and evaluates the support function on it.
// The constructor checks the sizes, then appends each point's coordinates and keeps the weights
// twice: in the given order for weight(), and sorted for SupportMax. Because that sort is done
// once, each SupportMax call sorts only its own projections.
std::vector<double> Widened(const std::vector<float>& values, std::size_t count) {
    std::vector<double> widened(count, 0.0);
    std::copy_n(values.begin(), std::min(count, values.size()), widened.begin());
    return widened;
}

WeightedCloud::WeightedCloud(int dimension, const std::vector<Point>& points, const std::vector<float>& weights)
    : dimension_(dimension), weights_(Widened(weights, weights.size())) {
    // Checked before the casts to std::size_t below, where a negative dimension would turn into a
    // huge count.
    if (dimension < 1)
        throw Error("a weighted cloud needs a dimension of at least 1, not " + std::to_string(dimension));
    if (points.empty()) throw Error("a weighted cloud needs at least one data point");
    if (points.size() != weights.size()) {
        throw Error("a weighted cloud needs one weight per data point: " + std::to_string(points.size()) + " points, " +
                    std::to_string(weights.size()) + " weights");
    }
    coordinates_.reserve(points.size() * static_cast<std::size_t>(dimension));
    for (std::size_t j = 0; j < points.size(); ++j) {
        const std::vector<float>& p = points[j].coordinates;
        if (p.size() < static_cast<std::size_t>(dimension)) {
            throw Error("data point " + std::to_string(j) + " has " + std::to_string(p.size()) +
                        " coordinates, fewer than the dimension " + std::to_string(dimension));
        }
        // Coordinates beyond the dimension are dropped, so each point takes exactly dimension_
        // entries, the stride point() relies on.
        coordinates_.insert(coordinates_.end(), p.begin(), p.begin() + dimension);
        const double* added = point(static_cast<int>(j));
        // A NaN norm leaves radius_ as it was, since std::max keeps its first argument when the
        // comparison is false.
        radius_ = std::max(radius_, std::sqrt(DotN(added, added, dimension)));
    }
    ascending_weights_ = weights_;
    std::sort(ascending_weights_.begin(), ascending_weights_.end());
}

WeightedCloud::WeightedCloud(const ProcessAg& engine) : WeightedCloud(engine.dimension, engine.data, engine.weights) {}

double WeightedCloud::SupportMax(const std::vector<double>& v) const {
    // Components missing from a shorter v count as zero; extra ones are ignored.
    const int m = std::min(dimension_, static_cast<int>(v.size()));
    std::vector<double> projections(weights_.size());
    for (int j = 0; j < size(); ++j) projections[static_cast<std::size_t>(j)] = DotN(point(j), v.data(), m);
    std::sort(projections.begin(), projections.end());
    double support = 0.0;
    // Weights 0.25, 0.75 with projections 2, -1 give 0.25 * -1 + 0.75 * 2 = 1.25; the other
    // pairing gives -0.25.
    for (std::size_t i = 0; i < projections.size(); ++i) support += ascending_weights_[i] * projections[i];
    return support;
}





}  // namespace kelvani
