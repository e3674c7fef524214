// Checks an exact answer on the region itself, in double precision, with tolerances that follow the
// problem's own scale: the cloud's radius R, |c|, |b| and |x|.
//
//   optimal      min over D of a . x >= b (one call of the support oracle), and convex weights on
//                region vertices whose combination is the ray point t c, with c . x = b / t: since
//                (t c) . x >= b for every feasible x, no x does better (for b = 0, x = 0 and t > 0).
//   unlimited    a direction y with c . y < 0 and min over D of a . y > 0 (b > 0: y also proves the
//                origin outside D, so some x is feasible) or >= 0 (b <= 0: x = 0 is feasible).
//   no solution  convex weights on region vertices whose combination is the origin (b > 0).
#pragma once

#include <string>
#include <vector>

#include "engine/exact/exact_solve.h"
#include "engine/region/support_function.h"

namespace kelvani {

struct Certificate {
    bool holds = false;
    // What was checked, with the figures: for the report's reader and for the error when it fails.
    std::string what;
    explicit operator bool() const { return holds; }
};

// The certificate of `answer` for minimising c . x subject to a . x >= b over the oracle's region.
Certificate Certify(SupportFunction& oracle, const std::vector<double>& c, double b, const ExactAnswer& answer);

// The certificate of an optimum x found elsewhere (the walk's), against an exact answer that is a
// certified optimum: x feasible and c . x no larger than the exact optimum, both within the rounding
// of a single-precision answer.
Certificate CertifyAgainst(SupportFunction& oracle, const std::vector<double>& c, double b,
                           const std::vector<double>& x, const ExactAnswer& exact);

}  // namespace kelvani
