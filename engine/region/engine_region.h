// The region the exact solve works on: the data with every coordinate scaled by a power of two, so that
// each column's largest magnitude lies in [1/2, 1), and the weights in double precision.
//
// Data whose columns differ in magnitude by many orders (returns beside volumes, say) would leave the
// small columns below the master problem's tolerances; scaled, every column counts alike. A power of
// two changes no digit: with a' = a / s and x' = s x coordinatewise, a . x = a' . x' exactly, so the
// scaled problem (the points a', the objective c' = c / s, the decision x') has the same values, its
// region is the given one scaled (weighted means commute with the scaling), and a check of min over
// D of a . x on the scaled data is that check on the data as given. The oracle applies the scales as
// it goes, so the points are never copied to be scaled.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/region/support_oracle.h"
#include "engine/common/solve_limits.h"

namespace kelvani {

struct EngineRegion {
    // The points widened to double when the region keeps a copy of its own (the walk's engine's
    // floats); empty when the oracle reads the caller's points in place. Declared before the oracle,
    // which reads it.
    std::vector<double> widened;
    SupportOracle oracle;

    // A point (or the objective, which lives with the points) in the scaled units: c' = c / s.
    std::vector<double> ScaledPoint(const std::vector<double>& point) const;
    // A multiplier of points (x, a direction, a hyperplane's normal) in the scaled units: x' = s x;
    // and back in the data's units: x = x' / s.
    std::vector<double> ScaledMultiplier(const std::vector<double>& multiplier) const;
    std::vector<double> GivenMultiplier(const std::vector<double>& scaled_multiplier) const;
};

// The region of the n points of d coordinates at `points` (one point after another, finite), read in
// place: they must outlive the region. `ascending_weights` are the region's n weights (ExactRisingWeights),
// taken over by its oracle. The order of the points does not matter. The oracle's buffers are claimed
// from `limits` first.
EngineRegion RegionOf(int d, const double* points, RisingWeights ascending_weights, SolveLimits& limits);

}  // namespace kelvani
