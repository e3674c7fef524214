// The data's region in the coordinates of a span of the cloud (engine/solve/span_presolve.h), less a
// shift: z = P^T (a - origin) - shift. Weighted means commute with the affine map, so the region of the
// points' coordinates is the map of D, and its support function is the data's along P y:
//     min over D of z . y = min over D of a . (P y) - (P^T origin + shift) . y,
// asked of the data's oracle, its vertex mapped likewise. No copy of the points is made.
#pragma once

#include <vector>

#include "engine/region/support_function.h"
#include "engine/region/support_oracle.h"
#include "engine/solve/span_presolve.h"
#include "engine/common/solve_limits.h"

namespace kelvani {

class SpanRegion : public SupportFunction {
public:
    // One pass over the oracle's points finds the largest norm of their coordinates and their largest
    // distance from the span's flat (origin + span). Polls `limits` chunk by chunk.
    SpanRegion(SupportOracle& data, const SpanCoordinates& coordinates, std::vector<double> shift, const SolveLimits& limits);

    int dimension() const override { return coordinates_.k; }
    double radius() const override { return radius_; }
    double Lowest(const double* y, double* vertex) override;

    // The largest distance of a data point from the span's flat, in the data's scaled units.
    double distance_from_flat() const { return distance_from_flat_; }
    const SpanCoordinates& coordinates() const { return coordinates_; }
    const std::vector<double>& shift() const { return shift_; }
    // The data point of the flat at coordinates z (the shift added back).
    std::vector<double> PointAt(const double* z) const;

private:
    SupportOracle& data_;
    const SpanCoordinates& coordinates_;
    std::vector<double> shift_;
    // P^T origin + shift: what every value and vertex loses.
    std::vector<double> offset_;
    double radius_ = 0.0;
    double distance_from_flat_ = 0.0;
    std::vector<double> data_vertex_;
};

}  // namespace kelvani
