// The sample's points, one from each stretch of the indices at a hashed place, and its weights, the
// cloud's gathered stretch by stretch of the ranks.

#include "engine/region/cloud_sample.h"

#include <algorithm>
#include <cstdint>

#include "kelvani/legacy/error.h"

namespace kelvani {
namespace {

// A fixed 64-bit mix of i (the finaliser of splitmix64): the place of stretch i's point.
std::uint64_t Mixed(std::uint64_t i) {
    std::uint64_t z = i + 0x9e3779b97f4a7c15u;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

std::vector<double> SampledPoints(const SupportOracle& cloud, std::size_t size, SolveLimits& limits) {
    const auto n = static_cast<std::size_t>(cloud.size());
    if (size < 1 || size > n) throw Error("a sample of the cloud needs between 1 and all of its points");
    const auto d = static_cast<std::size_t>(cloud.dimension());
    limits.Claim(BytesOf(size, d * sizeof(double)), "the exact solve's sample of the data points");
    const double width = static_cast<double>(n) / static_cast<double>(size);
    std::vector<double> points;
    points.reserve(size * d);
    for (std::size_t i = 0; i < size; ++i) {
        const double place = static_cast<double>(Mixed(i) >> 11) * 0x1.0p-53;
        const auto j = std::min(n - 1, static_cast<std::size_t>((static_cast<double>(i) + place) * width));
        const double* point = cloud.point(static_cast<int>(j));
        points.insert(points.end(), point, point + d);
    }
    return points;
}

std::vector<double> ClaimedWeights(const SupportOracle& cloud, std::size_t size, SolveLimits& limits) {
    std::vector<double> weights = GatheredWeights(cloud.rank_weights(), static_cast<std::size_t>(cloud.size()), size);
    limits.Claim(BytesOf(size, sizeof(double)) + SupportOracle::BufferBytes(weights), "the sample's support oracle");
    return weights;
}

}  // namespace

std::vector<double> GatheredWeights(const std::vector<double>& rank_weights, std::size_t n, std::size_t size) {
    const double width = static_cast<double>(n) / static_cast<double>(size);
    std::vector<double> gathered(size, 0.0);
    // Ascending position p holds rank n - 1 - p; only the last rank_weights.size() positions carry
    // weight. Position p covers [p, p + 1), which meets stretch floor(p / width) and at most the next.
    for (std::size_t p = n - rank_weights.size(); p < n; ++p) {
        const double w = rank_weights[n - 1 - p];
        const auto stretch = std::min(size - 1, static_cast<std::size_t>(static_cast<double>(p) / width));
        const double edge = static_cast<double>(stretch + 1) * width;
        if (stretch + 1 < size && static_cast<double>(p + 1) > edge) {
            const double inside = std::clamp(edge - static_cast<double>(p), 0.0, 1.0);
            gathered[stretch] += w * inside;
            gathered[stretch + 1] += w * (1.0 - inside);
        } else {
            gathered[stretch] += w;
        }
    }
    // Ascending in exact arithmetic (stretches of one length over ascending weights); sorted, so that
    // rounding cannot leave two out of order.
    std::sort(gathered.begin(), gathered.end());
    return gathered;
}

CloudSample::CloudSample(const SupportOracle& cloud, std::size_t size, SolveLimits& limits)
    : points_(SampledPoints(cloud, size, limits)),
      oracle_(cloud.dimension(), points_.data(), cloud.scales(), ClaimedWeights(cloud, size, limits)) {}

}  // namespace kelvani
