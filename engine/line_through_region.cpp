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

// Doublings that may be needed to step out of a bounded region from a point inside it.
constexpr int kWidenings = 64;
// Cuts tried on the way to the line's end; each lands on the end once its hyperplane is a facet's.
constexpr int kCuts = 16;
// How far past a cut the next line point is taken, relative to the region's size along the line: the
// point stays outside the region, and close enough to the end that its nearest point lies on a face
// holding the end.
constexpr double kPastTheCut = 1e-7;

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

    // Step out of the region.
    double step = 1e-3 * scale;
    double t = t_inside + direction * step;
    for (int widening = 0; Inside(region, c, t); ++widening) {
        if (widening == kWidenings) return {};
        step *= 2;
        t = t_inside + direction * step;
    }

    // From a line point q outside, the nearest point p of the region gives the outward normal
    // g = q - p, and the hyperplane a . g = p . g supports the region; the line crosses it between the
    // end and q, where the next point is taken.
    std::vector<std::vector<float>> normals;
    for (int cut = 0; cut < kCuts; ++cut) {
        const std::vector<double> q = LinePoint(c, t);
        const NearestRegionPoint nearest = NearestPointOfRegion(region, q);
        if (!(nearest.distance > 0)) break;
        std::vector<double> g(static_cast<std::size_t>(d));
        std::vector<float> normal(static_cast<std::size_t>(d));
        for (std::size_t i = 0; i < g.size(); ++i) {
            g[i] = q[i] - nearest.point[i];
            normal[i] = static_cast<float>(g[i] / nearest.distance);
        }
        normals.push_back(std::move(normal));

        const double along = DotDouble(c.data(), g.data(), d);
        if (!(direction * along > 0)) break;
        const double next = DotDouble(nearest.point.data(), g.data(), d) / along + direction * kPastTheCut * scale;
        if (!(direction * (t - next) > 0)) break;
        t = next;
    }
    return normals;
}

}  // namespace kelvani
