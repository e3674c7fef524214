// The span region's pass over the points (chunks side by side, maxima combined in chunk order): each
// point's coordinates with compensated inner products and a forward substitution, and its distance from
// the flat.

#include "engine/solve/span_region.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/certificates/compensated_dot.h"
#include "engine/certificates/rounding_bound.h"
#include "engine/region/side_by_side.h"
#include "geometry/dot.h"

namespace kelvani {
namespace {

constexpr std::size_t kChunk = 16384;

// The coordinates of every data point (n x k, one point after another) and the largest distance of a
// point from the flat.
std::vector<double> CoordinatesOf(const SupportOracle& data, const SpanCoordinates& coordinates,
                                  const std::vector<double>& shift, SolveLimits& limits, double& farthest) {
    const auto d = static_cast<std::size_t>(coordinates.d);
    const auto k = static_cast<std::size_t>(coordinates.k);
    const auto n = static_cast<std::size_t>(data.size());
    limits.Claim(BytesOf(n, k * sizeof(double)), "the data's coordinates in their span");
    const std::vector<double>& basis = coordinates.basis;
    const std::vector<double>& triangle = coordinates.triangle;
    // V^T origin, carried beside each point's V^T a.
    const bool at_origin = coordinates.origin.empty();
    std::vector<double> origin_inside(k, 0.0);
    for (std::size_t l = 0; l < k && !at_origin; ++l) {
        origin_inside[l] = CompensatedDot(&basis[l * d], coordinates.origin.data(), static_cast<int>(d));
    }
    // Coordinates along axes of very unlike spread carry their inner products in twice the precision;
    // on a cloud spread alike, plain ones keep every digit the scaling leaves.
    const bool compensated = coordinates.SpreadRatio() > 1.0 / kWellSpread;
    std::vector<double> points(n * k);
    const FixedChunks split{n, kChunk};
    std::vector<double> farthest_of(split.chunks(), 0.0);
    ForEachIndex(split.chunks(), n >= static_cast<std::size_t>(kSideBySidePoints), [&](std::size_t chunk) {
        limits.Poll();
        std::vector<double> a(d);
        std::vector<double> inside(k);
        double chunk_farthest = 0.0;
        for (std::size_t j = split.begin(chunk); j < split.end(chunk); ++j) {
            const double* given = data.point(static_cast<int>(j));
            for (std::size_t i = 0; i < d; ++i) a[i] = given[i] / data.scales()[i];
            for (std::size_t l = 0; l < k; ++l) {
                inside[l] = compensated ? CompensatedDot(&basis[l * d], a.data(), static_cast<int>(d), -origin_inside[l])
                                        : DotN(&basis[l * d], a.data(), static_cast<int>(d)) - origin_inside[l];
            }
            double outside = 0.0;
            for (std::size_t i = 0; i < d; ++i) {
                double part = at_origin ? a[i] : a[i] - coordinates.origin[i];
                for (std::size_t l = 0; l < k; ++l) part -= basis[l * d + i] * inside[l];
                outside += part * part;
            }
            chunk_farthest = std::max(chunk_farthest, outside);
            // T^T z = sqrt(n) w by forward substitution; T's thin directions come last, where its
            // columns are small throughout, so each z keeps the accuracy of w.
            double* z = &points[j * k];
            for (std::size_t l = 0; l < k; ++l) {
                double value = coordinates.root_n * inside[l];
                for (std::size_t m = 0; m < l; ++m) value -= triangle[l * k + m] * z[m];
                z[l] = value / triangle[l * k + l];
            }
            for (std::size_t l = 0; l < k; ++l) z[l] -= shift[l];
        }
        farthest_of[chunk] = chunk_farthest;
    });
    farthest = std::sqrt(*std::max_element(farthest_of.begin(), farthest_of.end()));
    return points;
}

double CoordinateRounding(const SupportOracle& data, const SpanCoordinates& coordinates) {
    const auto k = static_cast<std::size_t>(coordinates.k);
    double smallest = 0.0;
    for (std::size_t l = 0; l < k; ++l) {
        const double diagonal = std::fabs(coordinates.triangle[l * k + l]);
        smallest = l == 0 ? diagonal : std::min(smallest, diagonal);
    }
    if (!(smallest > 0.0)) return 0.0;
    const double d = coordinates.d;
    const double reach = data.radius() + Length(coordinates.origin);
    const double inner = coordinates.SpreadRatio() > 1.0 / kWellSpread ? (kUnitRoundoff + Gamma(d) * Gamma(d)) * reach
                                                                        : Gamma(d + 1.0) * reach;
    // |T^-T| <= sqrt(k) / min |T_ll| for the triangles these spans give (their large entries on the
    // diagonal), and the substitution rounds each coordinate by gamma(k + 1) of its terms.
    return coordinates.root_n * std::sqrt(static_cast<double>(k)) * inner / smallest;
}

// The data oracle's weights for the span's oracle, its buffers and the weights claimed first.
RisingWeights ClaimedWeights(const SupportOracle& data, SolveLimits& limits) {
    limits.Claim(BytesOf(static_cast<std::size_t>(data.size()), sizeof(double)), "the weights of the data's span");
    RisingWeights weights = data.AscendingWeights();
    limits.Claim(SupportOracle::BufferBytes(weights), "the support oracle of the data's span");
    return weights;
}

}  // namespace

SpanRegion::SpanRegion(const SupportOracle& data, const SpanCoordinates& coordinates, std::vector<double> shift,
                       SolveLimits& limits)
    : coordinates_(coordinates),
      shift_(shift.empty() ? std::vector<double>(static_cast<std::size_t>(coordinates.k), 0.0) : std::move(shift)),
      coordinate_rounding_(CoordinateRounding(data, coordinates)),
      points_(CoordinatesOf(data, coordinates, shift_, limits, distance_from_flat_)),
      oracle_(coordinates.k, points_.data(), std::vector<double>(static_cast<std::size_t>(coordinates.k), 1.0),
              ClaimedWeights(data, limits)) {}

std::vector<double> SpanRegion::PointAt(const double* z) const {
    std::vector<double> unshifted(z, z + coordinates_.k);
    for (std::size_t l = 0; l < unshifted.size(); ++l) unshifted[l] += shift_[l];
    return coordinates_.Point(unshifted.data());
}

double SpanRegion::RoundTrip(double radius) const {
    return Gamma(2.0 * (coordinates_.d + coordinates_.k) + 4.0) * coordinates_.SpreadRatio() *
           (radius + Length(coordinates_.origin));
}

}  // namespace kelvani
