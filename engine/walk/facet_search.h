// The facet walk along the objective ray, with the settings and observations the solve needs around it.
#pragma once

#include <functional>
#include <vector>

#include "engine/common/solve_limits.h"
#include "engine/common/solve_status.h"
#include "engine/walk/walk_cloud.h"
#include "engine/walk/walk_types.h"
#include "kelvani/legacy/facet.h"
#include "kelvani/legacy/point.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani {

// What a walk tells its caller as it goes; the solve times its main walk with these.
struct WalkProgress {
    // Called once the data are sorted, with the direction they were sorted along.
    std::function<void(const Vector& direction)> sorted;
    // Called once the start facet is known and recorded.
    std::function<void()> start_facet_reached;
};

struct WalkSettings {
    WalkProgress progress;
    // Where the facets the walk stands on go, in the order it stands on them; none are kept when it is
    // empty. Each holds an n-entry permutation, one per pass.
    std::function<void(const Facet&)> record;
    // Every pass is a step of these limits; none when null.
    SolveLimits* limits = nullptr;
};

template <typename S>
struct WalkResultOf {
    FacetOf<S> facet;  // the facet the walk ends on
    SolveStatus status = kOptimal;  // as the walk's rules decide it
    int passes = 0;    // passes completed
};
using WalkResult = WalkResultOf<float>;

// Called with every facet the walk builds or stands on: the start facet and every candidate.
template <typename S>
using FacetObserverOf = std::function<void(const FacetOf<S>&)>;
using FacetObserver = FacetObserverOf<float>;

// The ray parameter t = -h / (u . c) of a facet, in the facet's precision; the same of the plane
// u . x + h = 0 given by its normal and term.
template <typename S>
S RayParameter(const FacetOf<S>& facet, const VectorOf<S>& c);
template <typename S>
S RayParameter(const VectorOf<S>& normal, S member_h, const VectorOf<S>& c);
inline float RayParameter(const Facet& facet, const Vector& c) { return RayParameter<float>(facet, c); }

// The same in double precision: -h / sum_i u_i c_i.
double RayParameterDouble(const Facet& facet, const Vector& c);

// Sorts the engine's data along p1 - p2 (the start-up's order, which the facets' orderings refer to),
// raises the vertex of that order to a start facet and walks from facet to facet until a stopping rule
// holds; every facet stood on is handed to settings.record.
// When `moved_from` is given it receives, before anything is observed, the index each sorted point had
// before the sort. Throws kelvani::Error when a rotation of the start-up has no result or the walk
// exceeds its pass bound.
WalkResult RunFacetSearch(ProcessAg& engine, const Point& p1, const Point& p2, const WalkSettings& settings,
                          const FacetObserver& observe, std::vector<int>* moved_from = nullptr);

}  // namespace kelvani
