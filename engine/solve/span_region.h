// The cloud in the coordinates of a span of it (engine/solve/span_presolve.h), less a shift:
// z_j = P^T (a_j - origin) - shift, and the support oracle of their region. Weighted means commute with
// the affine map, so that region is the map of D, and a problem over it is the data's problem in
// those coordinates.
//
// Each coordinate is formed with its inner product carried in twice double precision: P scales a thin
// direction of the data up to the spread of the others, and with it the rounding of a product in
// double, which would leave a cloud 1e-12 of its size thick with four digits along that direction; so
// formed, the coordinates keep every digit the data give them, and the problem over them is as well
// conditioned as the cloud is spread alike along every axis.
#pragma once

#include <vector>

#include "engine/region/support_oracle.h"
#include "engine/solve/span_presolve.h"
#include "engine/common/solve_limits.h"

namespace kelvani {

class SpanRegion {
public:
    // One pass over the data's points, side by side, polled chunk by chunk; the coordinates and the
    // oracle's buffers are claimed from `limits` first.
    SpanRegion(const SupportOracle& data, const SpanCoordinates& coordinates, std::vector<double> shift,
               SolveLimits& limits);
    // The oracle of the coordinates' region, its radius that of the coordinates (see coordinate_rounding
    // for what they may miss the data's by).
    SpanRegion(const SpanRegion&) = delete;
    SpanRegion& operator=(const SpanRegion&) = delete;

    SupportOracle& oracle() { return oracle_; }
    const SpanCoordinates& coordinates() const { return coordinates_; }
    const std::vector<double>& shift() const { return shift_; }
    // The largest distance of a data point from the span's flat (origin + span), in the data's scaled
    // units.
    double distance_from_flat() const { return distance_from_flat_; }
    // The point of the flat at coordinates z (the shift added back), in the data's scaled units.
    std::vector<double> PointAt(const double* z) const;
    // What PointAt of the coordinates of a point of the flat may miss that point by: the rounding of
    // the map and its way back, which grows with how unalike the cloud spreads along the span's axes.
    double RoundTrip(double radius) const;
    // What a point's coordinates may miss the exact map of the data point by: the rounding of its d
    // inner products (carried in twice the precision where the axes spread unalike) through T^-T, and
    // the forward substitution's own. `radius` is the data's.
    double coordinate_rounding() const { return coordinate_rounding_; }

private:
    const SpanCoordinates& coordinates_;
    std::vector<double> shift_;
    double distance_from_flat_ = 0.0;
    double coordinate_rounding_ = 0.0;
    std::vector<double> points_;  // n points of k coordinates; read in place by the oracle
    SupportOracle oracle_;
};

}  // namespace kelvani
