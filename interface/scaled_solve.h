// One solve of a problem given in memory, as both entries run it: the problem scaled into the range
// of single precision (no change for a problem that lies in it already), solved, and everything handed
// out unscaled. The engine (whose construction sorts the data and derives the single-precision
// weights) is built only when something needs it: the walk, the facets to keep, or the engine's data.
// The exact solve works on the scaled data as given, so its answer is the same with or without
// facets.
#pragma once

#include <list>
#include <optional>
#include <string>
#include <vector>

#include "engine/common/solve_limits.h"
#include "engine/solve/solve.h"
#include "interface/problem_scale.h"
#include "interface/solve_context.h"
#include "kelvani/legacy/facet.h"
#include "kelvani/legacy/point.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani {

class ScaledSolve {
public:
    // Scales the problem, whose n points of d coordinates are given one after another. The caller has
    // checked the region and the sizes of the lists. Everything the solve does afterwards stops as
    // `limits` (which must outlive it) say, and its large allocations are claimed from them.
    ScaledSolve(const std::string& kind, float alpha, int d, std::vector<float> coordinates,
                const std::vector<float>& weights, const std::vector<float>& objective, float rhs,
                SolveLimits& limits);

    // The same for points of at least d coordinates each (the first d are the point's).
    ScaledSolve(const std::string& kind, float alpha, int d, const std::vector<Point>& data,
                const std::vector<float>& weights, const std::vector<float>& objective, float rhs,
                SolveLimits& limits);

    // The data in the order the engine's construction leaves them, and their centre.
    std::vector<Point> Data();
    Point Centre();

    // Solves by `method` (once: the exact solve hands the points over to its region), recording into `context` as it goes; with `keep_facets` false no facet is
    // kept for Facets. The optimum's x and deciding facet are those of the given problem. Throws
    // kelvani::Error when no outcome can be certified or an entry of the optimal x lies beyond the
    // range of single precision, and SolveStopped when the limits stop it.
    SolveOutcome Run(SolveMethod method, bool keep_facets, SolveContext& context);

    // The facets the solve kept, those of the given data; with their corners when asked (d = 3).
    std::list<Facet> Facets(bool with_corners);

private:
    ProcessAg& Engine();
    // Keeps each facet the solve records, in order, for Facets, each claimed from the limits first.
    FacetObserver Recorder();

    SolveLimits& limits_;
    ProblemScale scale_;
    std::string kind_;
    float alpha_;
    int d_;
    std::vector<float> coordinates_;
    std::vector<float> weights_;
    std::vector<float> objective_;
    float rhs_;
    std::optional<ProcessAg> engine_;
    std::list<Facet> recorded_;
};

}  // namespace kelvani
