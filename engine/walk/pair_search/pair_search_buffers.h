// The arrays one first-pass pair search fills, one entry per point of the two groups it searches.
// A walk keeps one set per thread and hands it from step to step: at a few hundred thousand points
// fresh arrays cost more in page faults than the search spends on its arithmetic.
#pragma once

#include <cstddef>
#include <vector>

namespace kelvani {

// A point's projections on the normal and on the rotation direction, and the sums of the absolute
// products behind them, which bound the rounding error of every dot product with a difference of it.
struct PointProjection {
    double on_normal;
    double on_rotation;
    double normal_magnitude;
    double rotation_magnitude;
};

// A point's values n + t r at the two ends t1, t2 of a listing's window, and their error bounds.
struct ProjectionBand {
    double value1, fuzz1, value2, fuzz2;
};

// A point with its value n + t r at the low end of the window, for the sweep in the order of those values.
struct LowValue {
    double value;
    std::size_t point;
};

// Every array is resized and filled in full by the search before it reads it: what a set holds
// from an earlier step is never read.
struct PairSearchBuffers {
    std::vector<PointProjection> projections;
    std::vector<double> low_values;
    std::vector<LowValue> by_low_value;
    std::vector<ProjectionBand> bands;
};

}  // namespace kelvani
