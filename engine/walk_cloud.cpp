/*
 * Fills the double-precision cloud: the first d coordinates of each engine point are widened,
 * mapped by sign and shift, and appended to one flat array that point() indexes by index * d.
 */
#include "engine/walk_cloud.h"

#include <cstddef>
#include <string>

#include "kelvani/error.h"

namespace kelvani {

WalkCloud<double>::WalkCloud(const ProcessAg& engine) : WalkCloud(engine, 1.0, 0.0, {}) {}

WalkCloud<double>::WalkCloud(const ProcessAg& engine, double sign, double shift, const std::vector<double>& c)
    : WalkCloudBase(engine) {
    const auto d = static_cast<std::size_t>(engine.dimension);
    if (shift != 0.0 && c.size() < d) {
        throw Error("a shift along c needs " + std::to_string(d) + " coordinates of c, not " + std::to_string(c.size()));
    }
    coordinates_.reserve(engine.data.size() * d);
    for (const Point& p : engine.data) {
        if (p.coordinates.size() < d) {
            throw Error("a data point with " + std::to_string(p.coordinates.size()) +
                        " coordinates does not fit dimension d = " + std::to_string(d));
        }
        for (std::size_t j = 0; j < d; ++j) {
            const double x = sign * static_cast<double>(p.coordinates[j]);
            // A zero shift never reads c, which may then be empty. With sign -1, shift 2 and c[j]
            // = 3, x = 1 becomes 5.
            coordinates_.push_back(shift == 0.0 ? x : x + shift * c[j]);
        }
    }
}

}  // namespace kelvani
