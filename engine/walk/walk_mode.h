// The walk method's view of the facet walk: a problem of single-precision numbers in, the walk's answer
// and the facets it stood on out, in the given problem's units. The walk's engine (the exported
// ProcessAg and its types) is built and used only behind this header.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/common/solve_limits.h"
#include "engine/common/solve_status.h"
#include "engine/region/facet_record.h"

namespace kelvani {

// A problem whose every number is a single-precision value.
struct WalkProblem {
    int dimension = 0;
    int point_count = 0;
    // n points of d coordinates, point after point; read, not kept.
    const double* points = nullptr;
    std::vector<float> objective;
    float rhs = 0.0f;
    std::string region_kind;
    float alpha = 0.0f;
    // "general": the caller's weights, normalised; empty for the other kinds.
    std::vector<float> weights;
};

struct WalkOptions {
    // Keep the facets the walk stands on; with keep_corners and d = 3, with their corners.
    bool keep_facets = false;
    bool keep_corners = false;
    // Told the direction the walk sorts the data along, and when it reaches its start facet.
    std::function<void(const std::vector<float>& direction)> sorted;
    std::function<void()> start_facet_reached;
};

struct WalkAnswer {
    SolveStatus status = kOptimal;
    // kOptimal: x = -(b/h) u in the walk's single-precision arithmetic (0 for b = 0), and the facet's
    // unit normal u and term h.
    std::vector<double> x;
    std::vector<double> normal;
    double h = 0.0;
    int passes = 0;
    // The facets the walk stood on, in order, when kept.
    std::vector<FacetRecord> facets;
    // The data in the order the walk left them (sorted along the ray; its facets' orderings refer to
    // it), and for "general" the engine's cleaned weights: the region the walk's answer is judged on.
    std::vector<double> walked_points;
    std::vector<double> engine_weights;
};

// Walks the region of `problem` from the origin along the objective ray. The walk's engine works on the
// data, objective and right-hand side multiplied by powers of two that bring them into the range of
// single-precision products (no change for numbers of magnitude 2^-30 to 2^30); the answer is scaled
// back. Throws kelvani::SolveError with the walk's own message when it fails (a rotation without a
// result, its bound on passes) or when x lies beyond the range of double precision; every pass is a
// step of `limits`, and the engine is claimed from them before it is built.
WalkAnswer RunWalk(const WalkProblem& problem, const WalkOptions& options, SolveLimits& limits);

// The face of the walk's engine that the unit `normal` supports with term `h` (the exact optimum that
// stands where the walk's answer did not), in the walk's single precision, with its corners when asked
// and d = 3.
FacetRecord FaceOnEngine(const WalkProblem& problem, const std::vector<double>& normal, double h, bool with_corners,
                         SolveLimits& limits);

}  // namespace kelvani
