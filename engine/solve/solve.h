// The whole solve of one problem on a built engine, by one of two methods:
//
//   exact (the default)  the linear program over the region's vertices, by column generation with the
//                        support oracle (engine/exact), its answer certified on the data
//                        (engine/certificates);
//   walk                 the facet walk along the objective ray, reported with its own arithmetic
//                        where its answer certifies against the exact one, and the exact answer
//                        otherwise.
#pragma once

#include <string>
#include <vector>

#include "engine/walk/facet_search.h"
#include "engine/region/engine_region.h"
#include "engine/common/solve_limits.h"
#include "engine/common/solve_status.h"
#include "kelvani/legacy/facet.h"
#include "kelvani/legacy/point.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani {

enum class SolveMethod { kExact, kWalk };

// The method a name selects: "exact" or "walk"; throws kelvani::Error for any other name.
SolveMethod SolveMethodNamed(const std::string& name);

struct SolveSettings {
    SolveMethod method = SolveMethod::kExact;
    // How the walk runs (walk method), its progress, and where the facets go (both methods: the walk's
    // the facets it stands on, the exact method's the optimum's facet and its neighbours).
    WalkSettings walk;
    // Polled between the oracle calls of the exact solve and between the passes of the walk, and
    // claimed from before the large allocations; none when null. The walk takes these, not walk.limits.
    SolveLimits* limits = nullptr;
};

struct SolveOutcome {
    SolveStatus status = kOptimal;
    // Status kOptimal only: the optimal decision vector, d entries, and the facet it lies on, unit
    // normal u and term h with x = -(b/h) u. The walk's answer holds its single-precision numbers.
    std::vector<double> x;
    std::vector<double> normal;
    double h = 0.0;
    // Passes of the facet walk (walk method), calls of the support oracle that passed over every
    // point (both methods), and those the exact solve had answered from part of the cloud.
    int passes = 0;
    int oracle_calls = 0;
    int sample_calls = 0;
    // What certified the outcome, with its figures.
    std::string certificate;
};

// Minimises objective . x subject to a . x >= rhs for every point a of the engine's region, from
// `origin` (the walk's start of the ray) towards `objective`. Throws kelvani::Error when the answer
// cannot be certified.
SolveOutcome SolveProblem(ProcessAg& engine, const Point& origin, const Point& objective, float rhs,
                          const SolveSettings& settings = {});

// The exact solve on a region built from the caller's data, with no engine. `objective` has d entries,
// not all zero. Stops as `limits` say (SolveStopped).
SolveOutcome SolveOnRegion(EngineRegion& region, const std::vector<double>& objective, double rhs, SolveLimits& limits);

// Hands to `record` the face of the engine's region that the unit `normal` supports, its term `h` in
// the units of the engine's data, after the neighbours one pass of the walk builds from it: the
// engine's facets, in single precision.
void RecordOptimumFacets(const ProcessAg& engine, const std::vector<double>& normal, double h,
                         const FacetObserver& record);

}  // namespace kelvani
