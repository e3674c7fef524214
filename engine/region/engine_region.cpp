// The column scales (the power of two just above each coordinate's largest magnitude, over fixed chunks
// of points) and the oracle's region built from a flat coordinate array and the double-precision weights.

#include "engine/region/engine_region.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/common/pass_limits.h"
#include "engine/region/exact_weights.h"
#include "engine/region/side_by_side.h"

namespace kelvani {
namespace {

// Points handled per task of the passes over the engine's data.
constexpr std::size_t kChunk = 16384;

// 2^e for the largest magnitude m = f 2^e (f in [1/2, 1)) of each coordinate, so that the scaled
// column's largest magnitude is f; 1 for a column of zeros.
std::vector<double> ColumnScales(std::size_t d, const double* points, std::size_t n) {
    const FixedChunks split{n, kChunk};
    const std::size_t chunks = split.chunks();
    std::vector<double> largest(chunks * d, 0.0);
    const std::size_t poll_mask = PassLimits::PollMask(d);
    ForEachIndex(chunks, n >= static_cast<std::size_t>(kSideBySidePoints), [&](std::size_t chunk) {
        // The chunk's maxima are its own while it reads: chunks side by side share no cache line.
        std::vector<double> column(d, 0.0);
        for (std::size_t j = split.begin(chunk); j < split.end(chunk); ++j) {
            PassLimits::PollMasked(j, poll_mask);
            for (std::size_t i = 0; i < d; ++i) column[i] = std::max(column[i], std::fabs(points[j * d + i]));
        }
        std::copy(column.begin(), column.end(), &largest[chunk * d]);
    });
    std::vector<double> scales(d, 1.0);
    for (std::size_t i = 0; i < d; ++i) {
        double column = 0.0;
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) column = std::max(column, largest[chunk * d + i]);
        if (column > 0.0) {
            int exponent = 0;
            std::frexp(column, &exponent);
            scales[i] = std::ldexp(1.0, exponent);
        }
    }
    return scales;
}

}  // namespace

std::vector<double> EngineRegion::ScaledPoint(const std::vector<double>& point) const {
    std::vector<double> scaled(point);
    for (std::size_t i = 0; i < scaled.size(); ++i) scaled[i] /= oracle.scales()[i];
    return scaled;
}

std::vector<double> EngineRegion::ScaledMultiplier(const std::vector<double>& multiplier) const {
    std::vector<double> scaled(multiplier);
    for (std::size_t i = 0; i < scaled.size(); ++i) scaled[i] *= oracle.scales()[i];
    return scaled;
}

std::vector<double> EngineRegion::GivenMultiplier(const std::vector<double>& scaled_multiplier) const {
    std::vector<double> given(scaled_multiplier);
    for (std::size_t i = 0; i < given.size(); ++i) given[i] /= oracle.scales()[i];
    return given;
}

EngineRegion RegionOf(int d, const double* points, RisingWeights ascending_weights, SolveLimits& limits) {
    const auto size = static_cast<std::size_t>(d);
    const std::size_t n = ascending_weights.size();
    limits.Claim(SupportOracle::BufferBytes(ascending_weights), "the support oracle's buffers");
    return EngineRegion{{}, SupportOracle(d, points, ColumnScales(size, points, n), std::move(ascending_weights))};
}

}  // namespace kelvani
