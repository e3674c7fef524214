#include "engine/single_point.h"

#include <algorithm>
#include <cstddef>

#include "engine/weighted_cloud.h"

namespace kelvani {

bool AllWeightsEqual(const std::vector<float>& weights) {
    return std::all_of(weights.begin(), weights.end(), [&](float w) { return w == weights.front(); });
}

// With all weights equal every weighted mean is the mean m, so the constraint is the half-space
// m . x >= b: bounded below only when c is a positive multiple of m, at x = b m / |m|^2.
SolveOutcome SolveSinglePoint(const ProcessAg& engine, const Point& objective, float rhs) {
    const int d = engine.dimension;
    std::vector<int> identity(static_cast<std::size_t>(engine.point_count));
    for (std::size_t i = 0; i < identity.size(); ++i) identity[i] = static_cast<int>(i);
    const std::vector<float> mean = engine.CurrentExtremePoint(identity);
    const std::vector<double> m = Widened(mean, static_cast<std::size_t>(d));
    const std::vector<double> c = Widened(objective.coordinates, static_cast<std::size_t>(d));

    SolveOutcome outcome;
    const double mm = DotDouble(m.data(), m.data(), d);
    if (mm == 0.0) {
        outcome.status = rhs > 0 ? kNoSolution : kUnlimited;
        outcome.certificate = rhs > 0 ? "the region is the origin alone" : "the region is the origin and b <= 0";
        return outcome;
    }
    const double cm = DotDouble(c.data(), m.data(), d);
    const double cc = DotDouble(c.data(), c.data(), d);
    // c is a positive multiple of m when its component orthogonal to m vanishes (to rounding).
    const double orthogonal_squared = std::max(0.0, cc - cm * cm / mm);
    if (!(cm > 0.0) || orthogonal_squared > 1e-10 * cc) {
        outcome.status = kUnlimited;
        outcome.certificate = "the region is one point and c is not a positive multiple of it";
        return outcome;
    }
    const float scale = rhs / static_cast<float>(mm);
    outcome.x.resize(static_cast<std::size_t>(d));
    for (std::size_t i = 0; i < outcome.x.size(); ++i) outcome.x[i] = mean[i] * scale;
    outcome.certificate = "the region is one point and c is a positive multiple of it";
    return outcome;
}

}  // namespace kelvani
