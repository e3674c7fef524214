// The exact solve in the span of the data: minimise c . x subject to a . x >= b for every a in D, with
// the span found first (span_presolve.h) and the column generation run in the span's coordinates; the
// answer mapped back and certified on the data, in the data's coordinates.
//
// D lies in the affine hull of the cloud, and every a . x depends only on the part of x in the cloud's
// linear span L. So, with c = c_L + c_out (c_out orthogonal to L):
//   - a cloud that spans the space and spreads alike along every direction is solved as given;
//   - c_out != 0: x can move along -c_out without changing any a . x, so the problem is unlimited as
//     soon as some x is feasible (always for b <= 0; for b > 0 when the origin lies outside D, which a
//     solve in L decides), and has no solution otherwise;
//   - a cloud whose affine hull passes through the origin (within the rounding): the problem in the
//     coordinates of L, k = dim L of them, scaled so that the cloud spreads alike along each;
//   - a cloud whose affine hull misses the origin (shares that sum to one): every a of D has e . a = rho
//     for the unit vector e from the origin to the hull and the hull's distance rho. The ray t c meets
//     the hull only at t0 = rho / (e . c) (never when e . c <= 0: unlimited), and the outcome is whether
//     that point lies in D: a question in the hull's own coordinates. If it does, x = (b / rho) e is
//     optimal (a . x = b on all of D, c . x = b / t0); if not, a direction separating the point from D
//     in the hull, tilted towards -e, makes the problem unlimited.
// x is the one of least norm among the optima that differ by directions outside L: x lies in L.
#pragma once

#include <vector>

#include "engine/certificates/exact_certificate.h"
#include "engine/exact/exact_solve.h"
#include "engine/region/support_oracle.h"
#include "engine/common/solve_limits.h"

namespace kelvani {

struct CertifiedAnswer {
    ExactAnswer answer;
    Certificate certificate;
};

// The certified answer for minimising c . x subject to a . x >= b over the oracle's region, in the
// oracle's (scaled) units; c has d entries, not all zero. Throws kelvani::Error when the column
// generation fails; stops as `limits` say.
CertifiedAnswer SolveInSpan(SupportOracle& oracle, const std::vector<double>& c, double b, SolveLimits& limits);

}  // namespace kelvani
