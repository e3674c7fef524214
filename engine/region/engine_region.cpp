#include "engine/region/engine_region.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/region/exact_weights.h"

namespace kelvani {
namespace {

// 2^-e for the largest magnitude m = f 2^e (f in [1/2, 1)) of each coordinate; 1 for a column of
// zeros.
std::vector<double> ColumnScales(const ProcessAg& engine) {
    const auto d = static_cast<std::size_t>(engine.dimension);
    std::vector<double> largest(d, 0.0);
    for (const Point& p : engine.data) {
        for (std::size_t i = 0; i < d; ++i) largest[i] = std::max(largest[i], std::fabs(static_cast<double>(p.coordinates[i])));
    }
    std::vector<double> scales(d, 1.0);
    for (std::size_t i = 0; i < d; ++i) {
        if (largest[i] > 0.0) {
            int exponent = 0;
            std::frexp(largest[i], &exponent);
            scales[i] = std::ldexp(1.0, exponent);
        }
    }
    return scales;
}

}  // namespace

std::vector<double> EngineRegion::ScaledPoint(const std::vector<double>& point) const {
    std::vector<double> scaled(point);
    for (std::size_t i = 0; i < scaled.size(); ++i) scaled[i] /= scales[i];
    return scaled;
}

std::vector<double> EngineRegion::ScaledMultiplier(const std::vector<double>& multiplier) const {
    std::vector<double> scaled(multiplier);
    for (std::size_t i = 0; i < scaled.size(); ++i) scaled[i] *= scales[i];
    return scaled;
}

std::vector<double> EngineRegion::GivenMultiplier(const std::vector<double>& scaled_multiplier) const {
    std::vector<double> given(scaled_multiplier);
    for (std::size_t i = 0; i < given.size(); ++i) given[i] /= scales[i];
    return given;
}

EngineRegion RegionOf(const ProcessAg& engine) {
    const auto d = static_cast<std::size_t>(engine.dimension);
    std::vector<double> scales = ColumnScales(engine);
    std::vector<double> coordinates;
    coordinates.reserve(engine.data.size() * d);
    for (const Point& p : engine.data) {
        for (std::size_t i = 0; i < d; ++i) coordinates.push_back(static_cast<double>(p.coordinates[i]) / scales[i]);
    }
    return EngineRegion{SupportOracle(engine.dimension, std::move(coordinates),
                                      ExactWeights(engine.region_kind, engine.region_param, engine.point_count, engine.weights)),
                        std::move(scales)};
}

}  // namespace kelvani
