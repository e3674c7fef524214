// The exact solve: minimise c . x subject to a . x >= b for every a in the region D, as a linear
// program over D's vertices, solved by column generation with the support oracle as pricing.
//
// The master (ray_master.h) asks where the ray {t c : t >= 0} meets the hull of the vertices found so
// far. Seeking the ray first: when the hull cannot reach it, the duals give a hyperplane that separates
// the whole region from the ray, and the problem is unlimited. Otherwise the ray's entry point (b > 0)
// or exit point (b <= 0) t* c is followed to its optimum; the duals at that point are the facet's
// hyperplane Y . a + Y0 >= 0 on D, and
//     x = b Y / (-Y0),    c . x = b / t*,
// since t* c lies on that hyperplane. An entry point at the origin (t* = 0, b > 0) means the origin is
// in D: no solution. An exit point at the origin (b <= 0) leaves a direction y with c . y < 0 that D
// never falls below: unlimited. Every answer carries what its certificate checks.
#pragma once

#include <vector>

#include "engine/region/support_function.h"
#include "engine/common/solve_limits.h"
#include "engine/common/solve_status.h"

namespace kelvani {

struct ExactAnswer {
    SolveStatus status = kOptimal;
    // kOptimal: the optimum x, scaled so that min over D of a . x = b exactly when b != 0 (x = 0 for
    // b = 0), and the facet's hyperplane Y . a + Y0 >= 0 on D through the point where the ray meets it.
    std::vector<double> x;
    std::vector<double> hyperplane;
    double term = 0.0;
    // kOptimal and kNoSolution: t* and vertices of D with convex weights whose combination is t* c
    // (t* = 0: the origin).
    double t = 0.0;
    std::vector<std::vector<double>> vertices;
    std::vector<double> weights;
    // kUnlimited: a direction y with c . y < 0 and a . y >= 0 on D (> 0 when b > 0).
    std::vector<double> direction;
    // Oracle calls the solve had answered from part of the cloud (the points a whole call kept near
    // its weighted ranks, SupportOracle::LowestNear), apart from the oracle's own count of calls that
    // passed over every point.
    int sample_calls = 0;
};

// The column generation works on the region divided by its radius, with |c| = 1: a gap between the ray
// and the hull, or a ray parameter, at most `zero` counts as zero. This default resolves the outcome of
// every problem whose origin and ray clear the region's boundary by more than it; the rounding of the
// data allows far less on most (SolveInSpan asks again at that).
inline constexpr double kColumnGenerationZero = 1e-9;

// Solves over the oracle's region; c has d entries, not all zero, every number finite. Throws
// SolveError when the column generation does not converge or the LP solver fails. Every oracle
// call of the column generation is a step of `limits`, which may stop the solve.
ExactAnswer SolveExactly(SupportFunction& oracle, const std::vector<double>& c, double b, SolveLimits& limits,
                         double zero = kColumnGenerationZero);

}  // namespace kelvani
