// The span region's pass over the points (chunks side by side, maxima combined in chunk order) and its
// support function through the data's oracle.

#include "engine/solve/span_region.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/region/side_by_side.h"
#include "geometry/dot.h"

namespace kelvani {
namespace {

constexpr std::size_t kChunk = 16384;

}  // namespace

SpanRegion::SpanRegion(SupportOracle& data, const SpanCoordinates& coordinates, std::vector<double> shift,
                       const SolveLimits& limits)
    : data_(data),
      coordinates_(coordinates),
      shift_(std::move(shift)),
      offset_(coordinates.OfDirection(coordinates.origin.data())),
      data_vertex_(static_cast<std::size_t>(coordinates.d)) {
    const auto d = static_cast<std::size_t>(coordinates.d);
    const auto k = static_cast<std::size_t>(coordinates.k);
    if (shift_.empty()) shift_.assign(k, 0.0);
    for (std::size_t l = 0; l < k; ++l) offset_[l] += shift_[l];
    // P^T (a - o) = sqrt(n) T^-T V^T (a - o): per point the k inner products with the basis, the
    // triangle's forward substitution, and the part of a - o the basis leaves.
    const std::vector<double>& basis = coordinates.basis;
    const std::vector<double>& triangle = coordinates.triangle;
    const std::size_t n = static_cast<std::size_t>(data.size());
    const FixedChunks split{n, kChunk};
    std::vector<double> largest(split.chunks(), 0.0);
    std::vector<double> farthest(split.chunks(), 0.0);
    ForEachIndex(split.chunks(), n >= static_cast<std::size_t>(kSideBySidePoints), [&](std::size_t chunk) {
        limits.Poll();
        std::vector<double> relative(d);
        std::vector<double> inside(k);
        double chunk_largest = 0.0;
        double chunk_farthest = 0.0;
        for (std::size_t j = split.begin(chunk); j < split.end(chunk); ++j) {
            const double* a = data.point(static_cast<int>(j));
            for (std::size_t i = 0; i < d; ++i) relative[i] = a[i] / data.scales()[i] - coordinates.origin[i];
            for (std::size_t l = 0; l < k; ++l) inside[l] = DotN(&basis[l * d], relative.data(), static_cast<int>(d));
            double outside = 0.0;
            for (std::size_t i = 0; i < d; ++i) {
                double part = relative[i];
                for (std::size_t l = 0; l < k; ++l) part -= basis[l * d + i] * inside[l];
                outside += part * part;
            }
            // T^T z = sqrt(n) w, forward, then z less the shift.
            double norm = 0.0;
            for (std::size_t l = 0; l < k; ++l) {
                double z = coordinates.root_n * inside[l];
                for (std::size_t m = 0; m < l; ++m) z -= triangle[l * k + m] * inside[m];
                z /= triangle[l * k + l];
                inside[l] = z;
                norm += (z - shift_[l]) * (z - shift_[l]);
            }
            chunk_largest = std::max(chunk_largest, norm);
            chunk_farthest = std::max(chunk_farthest, outside);
        }
        largest[chunk] = chunk_largest;
        farthest[chunk] = chunk_farthest;
    });
    radius_ = std::sqrt(*std::max_element(largest.begin(), largest.end()));
    distance_from_flat_ = std::sqrt(*std::max_element(farthest.begin(), farthest.end()));
}

double SpanRegion::Lowest(const double* y, double* vertex) {
    const std::vector<double> along = coordinates_.Multiplier(y);
    const double lowest = data_.Lowest(along.data(), data_vertex_.data());
    const std::vector<double> z = coordinates_.Coordinates(data_vertex_.data());
    const auto k = static_cast<std::size_t>(coordinates_.k);
    for (std::size_t l = 0; l < k; ++l) vertex[l] = z[l] - shift_[l];
    return lowest - DotN(offset_.data(), y, coordinates_.k);
}

std::vector<double> SpanRegion::PointAt(const double* z) const {
    std::vector<double> unshifted(z, z + coordinates_.k);
    for (std::size_t l = 0; l < unshifted.size(); ++l) unshifted[l] += shift_[l];
    return coordinates_.Point(unshifted.data());
}

}  // namespace kelvani
