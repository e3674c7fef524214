// The trimmed region's data widened to double precision, and its support function by sorting.
//
// The answers of the facet walk are judged against this copy: it knows nothing of how the walk found
// its facets, only the points and the weights that define the region D, the convex hull of the
// weighted means w[0] * x[pi(0)] + ... + w[n-1] * x[pi(n-1)] over all orderings pi.
#pragma once

#include <cstddef>
#include <vector>

#include "kelvani/legacy/point.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani {

class WeightedCloud {
public:
    // Needs d >= 1, at least one point, every point with at least d coordinates and one weight per
    // point; throws kelvani::Error otherwise.
    WeightedCloud(int dimension, const std::vector<Point>& points, const std::vector<float>& weights);

    // The engine's data in their current order (the order its facets' permutations refer to) and
    // its cleaned weights.
    explicit WeightedCloud(const ProcessAg& engine);

    int dimension() const { return dimension_; }
    int size() const { return static_cast<int>(weights_.size()); }
    // The coordinates of data point `index`, dimension() of them.
    const double* point(int index) const { return &coordinates_[static_cast<std::size_t>(index) * dimension_]; }
    // The weight of `position` in an ordering.
    double weight(int position) const { return weights_[static_cast<std::size_t>(position)]; }
    // The largest Euclidean norm of a data point: the length scale of every tolerance.
    double radius() const { return radius_; }

    // max over D of a . v. The maximum of sum_i w[i] * (x[pi(i)] . v) over orderings pairs the
    // ascending weights with the ascending projections (rearrangement inequality), so one sort of
    // the projections gives it exactly, up to the rounding of double sums.
    double SupportMax(const std::vector<double>& v) const;

private:
    int dimension_;
    std::vector<double> coordinates_;  // point-major, dimension_ per point
    std::vector<double> weights_;
    std::vector<double> ascending_weights_;
    double radius_ = 0.0;
};


// The first `count` entries of a single-precision vector, widened; missing entries are 0.
std::vector<double> Widened(const std::vector<float>& values, std::size_t count);

}  // namespace kelvani
