// The exact method on a problem's points: the region built with its column scales, the objective and
// the right-hand side brought near 1 by powers of two (one stage of scaling, the region's), the linear
// program over the region's vertices solved and its answer certified on the data, and the answer handed
// back in the given problem's units.
#pragma once

#include <string>
#include <vector>

#include "engine/certificates/exact_certificate.h"
#include "engine/common/solve_limits.h"
#include "engine/exact/exact_solve.h"
#include "engine/region/engine_region.h"
#include "engine/region/exact_weights.h"
#include "engine/region/facet_record.h"
#include "engine/solve/outcome.h"

namespace kelvani {

class ExactMethod {
public:
    // The region of the n points of d coordinates at `points` (read in place; they must outlive this)
    // with the weights of `kind` and `alpha` (`weights`: the normalised "general" ones, else empty),
    // claimed from `limits`.
    ExactMethod(int d, int n, const double* points, const std::string& kind, RegionAlpha alpha,
                const std::vector<double>& weights, SolveLimits& limits);

    // Minimises c . x subject to a . x >= b on the region and certifies the answer. Throws
    // kelvani::SolveError when it cannot be certified or x lies beyond the range of double precision.
    void Solve(const std::vector<double>& c, double b, SolveLimits& limits);

    // The certified outcome in the given problem's units: status, x, c . x, the facet, the certificate,
    // the ray point with its vertices and weights, the direction of an unlimited problem, the calls.
    // The vertices, x and the facet's normal are handed over: the method keeps none of them afterwards
    // (with d in the millions they are the solve's largest arrays after the data), so FacetsAround
    // comes first. The oracle calls counted are the solve's, without those of FacetsAround.
    void Into(Outcome& outcome);

    // Checks an optimum x found elsewhere (in the given units) against the certified optimum: feasible
    // and no worse, within the rounding of a single-precision answer.
    Certificate Judge(const std::vector<double>& x);

    // An optimum's facets (facets_around.h): the neighbours of the facet of the region the ray along c
    // (given units) enters through, read off the data, then that facet; corners only when asked. Where
    // the search fails on a face it cannot read, the solve's facet alone. Before Into.
    std::vector<FacetRecord> FacetsAround(const std::vector<double>& c, bool with_corners, SolveLimits& limits);

    SolveStatus status() const { return answer_.status; }
    int calls() const { return region_.oracle.calls(); }

private:
    EngineRegion region_;
    // c and b as the solve sees them: c' = 2^(objective - data) c / s, b' = 2^rhs b.
    std::vector<double> c_;
    double b_ = 0.0;
    int rhs_exponent_ = 0;
    ExactAnswer answer_;
    Certificate certificate_;
    std::vector<double> x_;
    std::vector<double> normal_;
    double h_ = 0.0;
    int solve_calls_ = 0;
};

}  // namespace kelvani
