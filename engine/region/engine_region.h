// The engine's region for the exact solve: its data with every coordinate scaled
// by a power of two, so that each column's largest magnitude lies in [1/2, 1), and its weights in
// double precision.
//
// Data whose columns differ in magnitude by many orders (returns beside volumes, say) would leave the
// small columns below the master problem's tolerances; scaled, every column counts alike. A power of
// two changes no digit: with a' = a / s and x' = s x coordinatewise, a . x = a' . x' exactly, so the
// scaled problem (the points a', the objective c' = c / s, the decision x') has the same values, its
// region is the given one scaled (weighted means commute with the scaling), and a check of min over
// D of a . x on the scaled data is that check on the data as given.
#pragma once

#include <string>
#include <vector>

#include "engine/region/support_oracle.h"
#include "engine/common/solve_limits.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani {

struct EngineRegion {
    SupportOracle oracle;
    // a = scales * a' for each coordinate.
    std::vector<double> scales;

    // A point (or the objective, which lives with the points) in the scaled units: c' = c / s.
    std::vector<double> ScaledPoint(const std::vector<double>& point) const;
    // A multiplier of points (x, a direction, a hyperplane's normal) in the scaled units: x' = s x;
    // and back in the data's units: x = x' / s.
    std::vector<double> ScaledMultiplier(const std::vector<double>& multiplier) const;
    std::vector<double> GivenMultiplier(const std::vector<double>& scaled_multiplier) const;
};

// The region of the n points of d coordinates in `coordinates` (one point after another, scaled in
// place: hand them over with std::move where the caller has no more use for them) and the weights of
// `kind` and `alpha` (ExactWeights; `caller_weights` for "general"). The order of the points does not
// matter. The weights and the oracle's buffers are claimed from `limits` first.
EngineRegion RegionOf(int d, std::vector<float> coordinates, const std::string& kind, float alpha,
                      const std::vector<float>& caller_weights, SolveLimits& limits);

// The region of the engine's data and weights; the copy of the data is claimed from `limits` too.
EngineRegion RegionOf(const ProcessAg& engine, SolveLimits& limits);

}  // namespace kelvani
