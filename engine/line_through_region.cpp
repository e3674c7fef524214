#include "engine/line_through_region.h"

#include <cmath>
#include <cstddef>

#include "engine/certificates.h"
#include "engine/nearest_region_point.h"

namespace kelvani {
namespace {

std::vector<double> LinePoint(const std::vector<double>& c, double t) {
    std::vector<double> point(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) point[i] = t * c[i];
    return point;
}

bool Inside(const WeightedCloud& region, const std::vector<double>& c, double t) {
    const double tolerance = kMembershipTolerance * region.radius();
    return NearestPointOfRegion(region, LinePoint(c, t), tolerance).distance <= tolerance;
}

// Doublings that may be needed to step out of a bounded region from a point inside it, and the
// halvings that bring the bracket down to double rounding.
constexpr int kWidenings = 64;
constexpr int kHalvings = 60;

}  // namespace

LineMeeting MeetLine(const WeightedCloud& region, const std::vector<double>& c) {
    const int d = region.dimension();
    const WeightedCloud projected = region.ProjectedAlong(c);
    const double tolerance = kMembershipTolerance * region.radius();
    const NearestRegionPoint nearest =
        NearestPointOfRegion(projected, std::vector<double>(static_cast<std::size_t>(d), 0.0), tolerance);
    LineMeeting meeting;
    if (nearest.distance > tolerance) {
        meeting.apart = nearest.point;
        return meeting;
    }
    // The same orderings give the vertices of the region whose projections reach the origin: their
    // combination lies on the line.
    std::vector<double> on_line(static_cast<std::size_t>(d), 0.0);
    for (std::size_t k = 0; k < nearest.orders.size(); ++k) {
        const std::vector<double> vertex = region.VertexOf(nearest.orders[k]);
        for (int i = 0; i < d; ++i) on_line[static_cast<std::size_t>(i)] += nearest.coefficients[k] * vertex[static_cast<std::size_t>(i)];
    }
    meeting.t_inside = DotDouble(on_line.data(), c.data(), d) / DotDouble(c.data(), c.data(), d);
    return meeting;
}

std::vector<std::vector<float>> NormalsAtLineEnd(const WeightedCloud& region, const std::vector<double>& c, LineEnd end,
                                                 double t_inside) {
    const int d = region.dimension();
    const double c_norm = std::sqrt(DotDouble(c.data(), c.data(), d));
    if (!(c_norm > 0) || !std::isfinite(t_inside) || !Inside(region, c, t_inside)) return {};
    const double direction = end == LineEnd::kExit ? 1.0 : -1.0;
    // A length along the line comparable to the region's size.
    const double scale = region.radius() / c_norm;

    // Bracket the end: t_in inside, t_out outside.
    double t_in = t_inside;
    double step = 1e-3 * scale;
    double t_out = t_inside + direction * step;
    for (int widening = 0; Inside(region, c, t_out); ++widening) {
        if (widening == kWidenings) return {};
        t_in = t_out;
        step *= 2;
        t_out = t_inside + direction * step;
    }
    for (int halving = 0; halving < kHalvings && std::fabs(t_out - t_in) > 1e-15 * scale; ++halving) {
        const double middle = (t_in + t_out) / 2;
        (Inside(region, c, middle) ? t_in : t_out) = middle;
    }

    std::vector<std::vector<float>> normals;
    for (double offset : {1e-3, 1e-5, 1e-7}) {
        const std::vector<double> q = LinePoint(c, t_in + direction * offset * scale);
        const NearestRegionPoint nearest = NearestPointOfRegion(region, q);
        if (!(nearest.distance > 0)) continue;
        std::vector<float> normal(static_cast<std::size_t>(d));
        for (int i = 0; i < d; ++i) {
            const auto at = static_cast<std::size_t>(i);
            normal[at] = static_cast<float>((q[at] - nearest.point[at]) / nearest.distance);
        }
        normals.push_back(std::move(normal));
    }
    return normals;
}

}  // namespace kelvani
