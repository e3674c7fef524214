// Checks an exact answer on the region itself, in double precision, where every tolerance is the bound
// on the rounding of the sums the check computes (rounding_bound.h): the cloud's radius R, n and d,
// and the magnitudes of the terms, decide it, not a fixed fraction.
//
//   optimal      min over D of a . x >= b (one call of the support oracle), and convex weights on
//                region vertices whose combination is the ray point t c, with c . x = b / t (within the
//                solve's optimality gap besides the rounding): since (t c) . x >= b for every feasible
//                x, no x does better (for b = 0, x = 0 and t > 0).
//   unlimited    a direction y with c . y < 0 and min over D of a . y > 0 (b > 0: y also proves the
//                origin outside D, so some x is feasible) or >= 0 (b <= 0: x = 0 is feasible), each
//                beyond its rounding.
//   no solution  convex weights on region vertices whose combination is the origin (b > 0).
//
// The vertices of an answer found in the coordinates of the cloud's span are points of the span's
// flat; the cloud's distance from that flat is what they may miss the region's own vertices by.
#pragma once

#include <string>
#include <vector>

#include "engine/exact/exact_solve.h"
#include "engine/region/support_oracle.h"

namespace kelvani {

struct Certificate {
    bool holds = false;
    // What was checked, with the figures: for the report's reader and for the error when it fails.
    std::string what;
    // When it fails: by how much the furthest check missed its bound, relative to the cloud's radius
    // (combinations, separations) or to the figure checked (values).
    double shortfall = 0.0;
    explicit operator bool() const { return holds; }
};

// The solve's optimality gap: the column generation stops once the master's value and its dual bound
// agree within 1e-9 relative, so c . x may exceed b / t by that much besides the rounding.
inline constexpr double kOptimalityGap = 1e-8;

// How an answer is checked: as the proof of its outcome, or, for an answer whose outcome was proved in
// the coordinates of the data's span (where a thin cloud is as wide as it is long), as not contradicted
// by the data beyond their rounding: then a direction of an unlimited problem need only keep
// min over D of a . y >= 0 within its rounding, as for b <= 0.
enum class CheckOf { kProof, kConsistency };

// The certificate of `answer` for minimising c . x subject to a . x >= b over the oracle's region;
// `vertex_allowance` is how far the flat the answer was found on may lie from the data (0 for an answer
// found on the data as given): what its vertices may miss the region's by beyond the oracle's rounding,
// and, times |y|, what a . y of a direction orthogonal to that flat may miss 0 by.
Certificate Certify(SupportOracle& oracle, const std::vector<double>& c, double b, const ExactAnswer& answer,
                    double vertex_allowance = 0.0, CheckOf check = CheckOf::kProof);

// The certificate of an optimum x found elsewhere (the walk's, in single precision), against an exact
// answer that is a certified optimum: min over D of a . x >= b and |c . x - c . x*| within the
// rounding of a single-precision answer, 1e-5 of |b| and of |c . x*|.
Certificate CertifyAgainst(SupportOracle& oracle, const std::vector<double>& c, double b,
                           const std::vector<double>& x, const ExactAnswer& exact);

}  // namespace kelvani
