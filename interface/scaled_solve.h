// One solve of a problem given in memory, as both entries run it, in double precision on the given
// numbers: the file entry's floats widened, the in-memory entry's doubles read in place.
//
// The problem is scaled by powers of two (no change for a problem whose numbers lie near 1 already):
// the walk and the engine work on the data brought into the range of single precision, the exact solve
// on the data as given with the objective and right-hand side brought near 1; everything is handed out
// unscaled. The engine (whose construction sorts the data, rounded to single precision, and derives the
// single-precision weights) is built only when something needs it: the walk, the facets to keep, or
// the engine's data. The exact solve's answer is the same with or without facets.
#pragma once

#include <list>
#include <optional>
#include <string>
#include <vector>

#include "engine/common/solve_limits.h"
#include "engine/region/exact_weights.h"
#include "engine/region/facet_record.h"
#include "engine/solve/solve.h"
#include "interface/problem_scale.h"
#include "interface/solve_context.h"
#include "kelvani/legacy/facet.h"
#include "kelvani/legacy/point.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani {

class ScaledSolve {
public:
    // The problem of the n points of d coordinates at `points`, one after another, read in place: they
    // must outlive the solve. `weights` are the caller's for "general" (rising), else empty; alpha
    // comes in the precision its entry took it in. The caller has checked the region and the sizes.
    // Everything the solve does afterwards stops as `limits` (which must outlive it) say, and its large
    // allocations are claimed from them.
    ScaledSolve(const std::string& kind, RegionAlpha alpha, int d, int n, const double* points,
                std::vector<double> weights, std::vector<double> objective, double rhs, SolveLimits& limits);

    // The file entry's problem: points of at least d coordinates each (the first d are the point's),
    // widened to double and kept by the solve.
    ScaledSolve(const std::string& kind, float alpha, int d, const std::vector<Point>& data,
                const std::vector<float>& weights, const std::vector<float>& objective, float rhs,
                SolveLimits& limits);

    // The data in the order the engine's construction leaves them, and their centre.
    std::vector<Point> Data();
    Point Centre();

    // Solves by `method`, recording into `context` as it goes; with `keep_facets` false no facet is
    // kept for Facets. The optimum's x and deciding facet are those of the given problem. Throws
    // kelvani::Error when no outcome can be certified or an entry of the optimal x lies beyond the
    // range of double precision, and SolveStopped when the limits stop it.
    SolveOutcome Run(SolveMethod method, bool keep_facets, SolveContext& context);

    // The facets the solve kept, those of the given data; with their corners when asked (d = 3).
    std::list<Facet> Facets(bool with_corners);

private:
    ProcessAg& Engine();
    // Keeps each facet the solve records, in order, for Facets, each claimed from the limits first.
    FacetObserver Recorder();

    SolveLimits& limits_;
    std::vector<double> widened_;  // the file entry's points as doubles; empty for the in-memory entry's
    std::string kind_;
    RegionAlpha alpha_;
    int d_;
    int n_;
    const double* points_;
    std::vector<double> weights_;
    std::vector<double> objective_;
    double rhs_;
    ProblemScale scale_;
    std::optional<ProcessAg> engine_;
    std::list<Facet> recorded_;
    // The exact method's facets around the optimum, in double precision from the data as given.
    std::vector<FacetRecord> facet_records_;
};

// The optimal x of a solve in single precision, as the report writes it. Throws kelvani::Error when an
// entry does not fit a normal single-precision number (data far smaller or larger than the right-hand
// side): a report of inf or of a flushed zero would be wrong.
std::vector<float> SinglePrecisionOptimum(const std::vector<double>& x);

}  // namespace kelvani
