/*
 * Checks the outcome of a solve against the region's data and returns a certificate that holds or
 * says what failed. The facets and points passed in are treated as claims: their ray parameters
 * and support values are worked out again in double precision from the stored cloud, objective and
 * right-hand side. Directions built from facets or from a separating vector all end in one shared
 * witness test, so a poor construction costs a proof but cannot produce a false one. The object is
 * not changed by a check, so checks can run in any order.
 */
#include "engine/certificates.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "engine/face_point.h"

namespace kelvani {
namespace {

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

double Norm(const std::vector<double>& v) {
    return std::sqrt(DotDouble(v.data(), v.data(), static_cast<int>(v.size())));
}

Certificate Holds(std::string what) { return {true, std::move(what)}; }
Certificate Fails(std::string why) { return {false, std::move(why)}; }

}  // namespace

// The objective's length is read from `region_`, not from the moved-from parameter `region`. This
// relies on `region_` being declared before `objective_`, since members are initialised in
// declaration order.
Certifier::Certifier(WeightedCloud region, const Point& objective, float rhs)
    : region_(std::move(region)),
      objective_(Widened(objective.coordinates, static_cast<std::size_t>(region_.dimension()))),
      rhs_(rhs) {}

// Squeezes c . x from both sides: the face gives the lower bound b / t, and a feasible x that
// reaches it is optimal. With b = 2 and t = 0.5, no feasible point gets below 4, so x must give 4
// within tolerance.
Certificate Certifier::Optimal(const Facet& facet, const std::vector<float>& x) const {
    const int d = region_.dimension();
    const std::string side = rhs_ > 0 ? "entry facet" : rhs_ < 0 ? "exit facet" : "facet";
    if (x.size() != static_cast<std::size_t>(d)) {
        return Fails("x has " + std::to_string(x.size()) + " coordinates, not " + std::to_string(d));
    }
    const FaceFit hit = RayOnFace(region_, facet, objective_);
    if (!hit.on_face) return Fails("the ray does not meet the " + side + ": " + hit.reason);
    // Written as a negated comparison so that a NaN fails; the other numeric tests here follow the
    // same pattern.
    if (!(hit.t > 0))
        return Fails("the " + side + " meets the ray at t = " + Number(hit.t) + ", not beyond the origin");

    const std::vector<double> xd = Widened(x, x.size());
    const double x_norm = Norm(xd);
    const double lowest = region_.SupportMin(xd);
    // The larger scale decides: with b = 1, radius 10 and |x| = 3 the slack is 30 *
    // kOptimalityTolerance.
    const double slack = kOptimalityTolerance * std::max(std::fabs(rhs_), region_.radius() * x_norm);
    if (!(lowest >= rhs_ - slack)) {
        return Fails("x violates the constraint: min over the region of a.x = " + Number(lowest) +
                     " < b = " + Number(rhs_));
    }
    const double value = DotDouble(objective_.data(), xd.data(), d);
    const double bound = rhs_ / hit.t;
    // The |c| |x| term leaves room for rounding when the bound is zero or tiny. For b = 0 and x =
    // 0 both sides are zero, which `<=` accepts.
    if (!(std::fabs(value - bound) <= kOptimalityTolerance * std::max(std::fabs(bound), Norm(objective_) * x_norm))) {
        return Fails("c.x = " + Number(value) + " differs from the bound b/t = " + Number(bound) + " of the " + side);
    }
    return Holds(rhs_ == 0 ? "facet holds the ray point and b = 0" : side + " holds the ray point");
}

Certificate Certifier::Witness(const std::vector<double>& y, const std::string& name) const {
    const double y_norm = Norm(y);
    const double fall =
        DotDouble(objective_.data(), y.data(), std::min(region_.dimension(), static_cast<int>(y.size())));
    // The strict comparison also rejects y = 0, where both sides are zero.
    if (!(fall < -kWitnessMargin * Norm(objective_) * y_norm)) {
        return Fails(name + ": c.y = " + Number(fall) + " is not negative");
    }
    const double lowest = region_.SupportMin(y);
    const double margin = kWitnessMargin * region_.radius() * y_norm;
    // For b > 0 the minimum must be clearly positive, so that scaling y can lift it to b: a
    // minimum of 0.5 reaches b = 2 at s = 4. For b <= 0 a minimum of zero is enough, so rounding
    // just below it is tolerated.
    if (rhs_ > 0 ? !(lowest > margin) : !(lowest >= -margin)) {
        return Fails(name + ": min over the region of a.y = " + Number(lowest) + " is not " +
                     (rhs_ > 0 ? "positive" : "non-negative"));
    }
    return Holds(name);
}

Certificate Certifier::UnlimitedWitness(const std::vector<double>& y) const { return Witness(y, "witness direction"); }

Certificate Certifier::Unlimited(const std::list<Facet>& facets) const {
    const int d = region_.dimension();
    struct Side {
        std::vector<double> normal;
        double t;
        double normal_dot_c;
    };
    // The front facet with the largest and the back facet with the smallest ray parameter.
    Side entry{{}, -std::numeric_limits<double>::infinity(), 0.0};
    Side exit{{}, std::numeric_limits<double>::infinity(), 0.0};
    for (const Facet& facet : facets) {
        std::vector<double> u = Widened(facet.normal.coordinates, static_cast<std::size_t>(d));
        const double uc = DotDouble(u.data(), objective_.data(), d);
        // With u . c = 0 the ray runs parallel to the facet's plane, and the division below would
        // have no crossing to give.
        if (!std::isfinite(uc) || uc == 0) continue;
        // The plane is a . u + h = 0. If the maximum of a . u is 3 and u . c = 2, then h = -3 and
        // the ray crosses at t = 1.5.
        const double h = -region_.SupportMax(u);
        const double t = -h / uc;
        if (uc < 0 && t > entry.t) entry = {std::move(u), t, uc};
        if (uc > 0 && t < exit.t) exit = {std::move(u), t, uc};
    }

    // An empty normal means no such facet was seen. Here a . y >= -max a . u = -t (u . c): with t
    // = -1.5 and u . c = 2 that is at least 3. At t = 0 it is just zero, which serves b <= 0 but
    // not b > 0, so a failure falls through to the next construction.
    if (!exit.normal.empty() && exit.t <= 0) {
        std::vector<double> y(exit.normal.size());
        for (std::size_t i = 0; i < y.size(); ++i) y[i] = -exit.normal[i];
        const Certificate away = Witness(y, "direction away from a back facet facing the origin");
        if (away) return away;
    }
    if (!entry.normal.empty() && !exit.normal.empty() && entry.t > exit.t) {
        // This y gives c . y = 1 - rho and a . y >= entry.t - rho * exit.t, so rho must lie
        // between 1 and entry.t / exit.t when exit.t > 0. The midpoint is taken: for 3 and 1, rho
        // = 2 gives c . y = -1 and a . y >= 1. When exit.t <= 0, any rho above 1 keeps the second
        // bound positive.
        const double rho = exit.t > 0 ? (1 + entry.t / exit.t) / 2 : 2;
        std::vector<double> y(static_cast<std::size_t>(d));
        for (std::size_t i = 0; i < y.size(); ++i) {
            y[i] = -entry.normal[i] / -entry.normal_dot_c - rho * exit.normal[i] / exit.normal_dot_c;
        }
        const Certificate between = Witness(y, "direction between the entry and exit facets, which the ray misses");
        if (between) return between;
    }
    return Fails("no witness direction from " + std::to_string(facets.size()) +
                 " facets (largest entry t = " + Number(entry.t) + ", smallest exit t = " + Number(exit.t) + ")");
}

// Both ray points belong to the region, which is convex, so parameters such as -0.5 and 1.2 put
// the origin between them. There a . x = 0 for every x, which cannot reach a positive b.
Certificate Certifier::NoSolution(const Facet& entry, const Facet& exit) const {
    if (!(rhs_ > 0)) return Fails("x = 0 is feasible when b <= 0");
    const FaceFit in = RayOnFace(region_, entry, objective_);
    if (!in.on_face) return Fails("the ray does not meet the entry facet: " + in.reason);
    const FaceFit out = RayOnFace(region_, exit, objective_);
    if (!out.on_face) return Fails("the ray does not meet the exit facet: " + out.reason);
    if (!(in.t <= 0 && out.t >= 0)) {
        return Fails("the ray meets the region at t = " + Number(in.t) + " ... " + Number(out.t) +
                     ", which leaves out the origin");
    }
    return Holds("entry and exit facets enclose the origin");
}

Certificate Certifier::OriginInRegion(const NearestRegionPoint& nearest) const {
    if (!(rhs_ > 0)) return Fails("x = 0 is feasible when b <= 0");
    double total = 0.0;
    for (double mu : nearest.coefficients) {
        if (!(mu >= 0)) return Fails("the nearest point of the region is no convex combination of its vertices");
        total += mu;
    }
    // The allowance grows with the number of summands, as their rounding does. An empty list has
    // total 0 and allowance 0, so it fails here.
    if (!(std::fabs(total - 1.0) <= 1e-12 * static_cast<double>(nearest.coefficients.size()))) {
        return Fails("the nearest point of the region is no convex combination of its vertices");
    }
    // The distance is taken as given, so it must belong to the same combination as the
    // coefficients checked above.
    if (!(nearest.distance <= kMembershipTolerance * region_.radius())) {
        return Fails("the region's point nearest to the origin lies " + Number(nearest.distance) + " away");
    }
    return Holds("the origin is a convex combination of " + std::to_string(nearest.vertices.size()) +
                 " vertices of the region");
}

Certificate Certifier::LineMisses(const std::vector<double>& apart) const {
    const int d = region_.dimension();
    // c . y < 0 once eps exceeds c . apart / |c|^2; min over D of a . y stays positive while
    // eps * max over D of a . c stays below min over D of a . apart.
    const double squared = DotDouble(objective_.data(), objective_.data(), d);
    // Rounding can leave c . apart slightly positive; eps must exceed this value before the
    // objective falls along y.
    const double least = std::max(0.0, DotDouble(objective_.data(), apart.data(), d) / squared);
    const double lowest = region_.SupportMin(apart);
    const double highest_along_c = region_.SupportMax(objective_);
    // Used when a . c is nowhere positive on the region: subtracting eps * c then never lowers a .
    // y, so eps has no upper limit. With `least` zero, the step is made as long as `apart`.
    double eps = least > 0 ? 2 * least : Norm(apart) / std::sqrt(squared);
    if (highest_along_c > 0) {
        // With least = 0, lowest = 3 and highest_along_c = 2, eps may go up to 1.5; the midpoint
        // 0.75 leaves a . y >= 3 - 1.5 = 1.5. A `lowest` of zero or less fails the next test,
        // because `least` is never negative.
        const double most = lowest / highest_along_c;
        if (!(most > least)) return Fails("no direction beside the line keeps the region on its positive side");
        eps = (least + most) / 2;
    }
    std::vector<double> y(apart);
    for (int i = 0; i < d; ++i) y[static_cast<std::size_t>(i)] -= eps * objective_[static_cast<std::size_t>(i)];
    return Witness(y, "direction beside the line, which misses the region");
}

}  // namespace kelvani
