// Certificates of the solve's three outcomes for: minimise c . x subject to a . x >= b for every a in
// the trimmed region D.
//
// Each certificate is a short proof checked on the data alone, in double precision, independent of how
// the walk found the facets it is given:
// - Optimal: a face holds the ray point t * c with t > 0, and the reported x is feasible with
//   c . x = b / t. Every feasible x' has (t * c) . x' >= b, so c . x' >= b / t: x is optimal. For
//   b > 0 that face is the entry facet, for b < 0 the exit facet; for b = 0, x = 0 and the optimum is 0.
// - Unlimited: a direction y with c . y < 0 and min over D of a . y > 0 (>= 0 when b <= 0): s * y is
//   feasible for every large s and c . (s * y) has no lower bound.
// - No solution (b > 0): the entry facet holds t_in * c with t_in <= 0 and the exit facet holds
//   t_out * c with t_out >= 0, so the origin lies in D and min over D of a . x <= 0 < b for every x;
//   or, without facets, the origin is a convex combination of vertices of D.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "engine/nearest_region_point.h"
#include "engine/weighted_cloud.h"
#include "kelvani/facet.h"
#include "kelvani/point.h"

namespace kelvani {

// The reported x may violate the constraint, and c . x may miss b / t, by this much relative to the
// size of the numbers involved (single-precision answers carry rounding).
inline constexpr double kOptimalityTolerance = 1e-5;
// A witness direction must clear zero by this much relative to |a| |y| (only double rounding).
inline constexpr double kWitnessMargin = 1e-12;
// A convex combination of vertices reaches the origin when it ends this close, relative to the cloud's
// radius (only double rounding).
inline constexpr double kMembershipTolerance = 1e-9;

struct Certificate {
    bool holds = false;
    // What was certified (e.g. "entry facet holds the ray point"), or why nothing was.
    std::string what;

    explicit operator bool() const { return holds; }
};

class Certifier {
public:
    // `region` must hold the data in the order the facets' permutations refer to.
    Certifier(WeightedCloud region, const Point& objective, float rhs);

    // `facet` holds t * c with t > 0 and `x` is feasible with c . x = b / t.
    Certificate Optimal(const Facet& facet, const std::vector<float>& x) const;

    // `y` is a direction along which the objective falls without bound while staying feasible.
    Certificate UnlimitedWitness(const std::vector<double>& y) const;

    // Tries the witness constructions from facets that a walk has seen: y = -u from the back facet
    // with the smallest ray parameter when the origin lies on its outer side, and, when the ray
    // misses the region (t_entry > t_exit), y = -u1 / (-u1 . c) - rho * u2 / (u2 . c) from the front
    // facet with the largest and the back facet with the smallest ray parameter. A facet's term h is
    // recomputed as -max over D of a . u, so only its normal is taken from the walk.
    Certificate Unlimited(const std::list<Facet>& facets) const;

    // `entry` holds t_in * c with t_in <= 0 and `exit` holds t_out * c with t_out >= 0 (b > 0).
    Certificate NoSolution(const Facet& entry, const Facet& exit) const;

    // `nearest`, the point of D nearest to the origin, is the origin itself (b > 0).
    Certificate OriginInRegion(const NearestRegionPoint& nearest) const;

    // The line {t * c} misses D, with `apart` (orthogonal to c up to rounding) and min over D of
    // a . apart > 0: y = apart - eps * c is a witness for a small enough eps > 0.
    Certificate LineMisses(const std::vector<double>& apart) const;

    const WeightedCloud& region() const { return region_; }

private:
    Certificate Witness(const std::vector<double>& y, const std::string& name) const;

    WeightedCloud region_;
    std::vector<double> objective_;
    double rhs_;
};

}  // namespace kelvani
