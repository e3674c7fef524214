// The column generation behind SolveExactly: seek the ray, then follow it to its entry or exit, asking
// the oracle at a mix of the best dual and the master's duals (in-out separation). It works on the
// region divided by the cloud's radius, with |c| = 1, so that one set of zero tolerances fits every
// problem's scale.

#include "engine/exact/exact_solve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "engine/exact/ray_master.h"
#include "engine/common/solve_limits.h"
#include "geometry/dot.h"
#include "engine/common/solve_error.h"

namespace kelvani {
namespace {

// A region whose lowest point along a separating direction clears zero by this fraction of the zero
// misses the ray.
constexpr double kMissMargin = 1e-2;
// The column generation stops once the master's objective and the best dual bound agree within this
// fraction: far inside the certificate's own tolerance, and no tighter (the last digits cost calls).
constexpr double kRelativeGap = 1e-9;
// The oracle is asked at a mix of the best dual found so far and the master's duals (in-out
// separation: the master's duals jump about while far from the optimum; the mix steadies them). The
// best dual's share starts at kFirstInOut and follows each call: the vertex found is the bound's
// subgradient at the point asked, and where it still rises from there towards the master's duals the
// mix was too timid, and the share falls by kInOutStep; else it rises by kInOutStep of what is left to
// 1, up to kMostInOut. Many dimensions want a heavy mix, the last steps of a few a light one.
constexpr double kFirstInOut = 0.5;
constexpr double kInOutStep = 0.1;
constexpr double kMostInOut = 0.99;
// A safeguard: column generation on these masters settles within a few hundred vertices.
constexpr int kMaxColumns = 20000;

// The region, seen by the master: points divided by the cloud's radius. It answers from the points the
// oracle kept near the centre's direction (the best bound's) where it can, with a pass over every point
// elsewhere.
class ScaledRegion {
public:
    explicit ScaledRegion(SupportFunction& oracle)
        : oracle_(oracle), radius_(oracle.radius()), vertex_(static_cast<std::size_t>(oracle.dimension())) {}

    // min over the scaled region of y . v, its vertex in scaled coordinates kept for vertex().
    double Lowest(const std::vector<double>& y) {
        double raw = 0.0;
        last_was_whole_ = !oracle_.LowestNear(centre_near_, y.data(), vertex_.data(), raw);
        if (last_was_whole_) raw = oracle_.Lowest(y.data(), vertex_.data());
        const double lowest = raw / radius_;
        for (double& v : vertex_) v /= radius_;
        return lowest;
    }
    // The last direction asked becomes the centre: when it took a pass over every point, the points
    // that pass kept near it answer from then on (a direction answered near the old centre lies close
    // enough to it to keep its points).
    void CentreOnLast() {
        if (last_was_whole_) centre_near_ = oracle_.TakeNeighbourhood();
    }
    const double* vertex() const { return vertex_.data(); }
    std::vector<double> VertexCopy() const { return vertex_; }
    double radius() const { return radius_; }

private:
    SupportFunction& oracle_;
    double radius_;
    std::vector<double> vertex_;
    Neighbourhood centre_near_;
    bool last_was_whole_ = false;
};

bool AlreadyAColumn(const RayMaster& master, const double* vertex) {
    for (int k = master.vertices() - 1; k >= 0; --k) {
        if (std::equal(master.vertex(k).begin(), master.vertex(k).end(), vertex)) return true;
    }
    return false;
}

// Whether `vertex` lies below the master's dual hyperplane (its column would improve the master) and
// is not a column already.
bool Cuts(const RayMaster& master, const double* vertex) {
    return DotN(master.y().data(), vertex, static_cast<int>(master.y().size())) < master.objective() && !AlreadyAColumn(master, vertex);
}

// A dual direction y of the master and its bound: min over the region of y . v. The master minimises
// an objective f (the gap between the ray and the hull, t, or -t) whose every dual-feasible y bounds
// it from below, f* >= min over D of y . v, and mixes of such y stay dual feasible.
struct DualBound {
    std::vector<double> y;
    double bound = -std::numeric_limits<double>::infinity();
    std::vector<double> vertex;  // where the region attains the bound, in the scaled units
};

// Bounds on the optimal c . x, from the master's objective f and the best dual bound; NaN where none
// is known.
struct ValueBounds {
    double lower = std::numeric_limits<double>::quiet_NaN();
    double upper = std::numeric_limits<double>::quiet_NaN();
};

// Column generation: solves the master, asks the oracle for the region's lowest vertex along a mix of
// the best bound's y and the master's duals, keeps the better bound, and adds the vertex when it cuts
// the master's duals off; until `done(f, bound)` holds for the master's objective and the best bound.
// A vertex that does not cut is a mis-priced mix: the next one is asked at the master's duals alone,
// and when even that vertex does not cut (the LP solver's tolerance is reached) the bound is final.
// A master that is done as it stands (its hull reaching the ray already, say) asks nothing. Every oracle
// call is a step of `limits`, with the bounds `bounds(f, bound)` gives.
template <typename Done, typename Bounds>
DualBound Generate(RayMaster& master, ScaledRegion& region, const Done& done, const Bounds& bounds,
                   SolveLimits& limits) {
    DualBound best;
    bool at_duals = true;
    double in_out = kFirstInOut;
    for (;;) {
        master.Solve();
        if (done(master.objective(), best.bound)) return best;
        const ValueBounds known = bounds(master.objective(), best.bound);
        limits.Step(known.lower, known.upper);
        const std::vector<double>& duals = master.y();
        std::vector<double> asked = duals;
        if (!at_duals) {
            for (std::size_t i = 0; i < asked.size(); ++i) asked[i] = in_out * best.y[i] + (1.0 - in_out) * duals[i];
        }
        const double bound = region.Lowest(asked);
        if (!at_duals) {
            double rise = 0.0;
            for (std::size_t i = 0; i < asked.size(); ++i) rise += region.vertex()[i] * (duals[i] - best.y[i]);
            in_out = rise > 0.0 ? std::max(0.0, in_out - kInOutStep) : std::min(kMostInOut, in_out + kInOutStep * (1.0 - in_out));
        }
        if (bound > best.bound) {
            best = {std::move(asked), bound, region.VertexCopy()};
            region.CentreOnLast();
        }
        if (done(master.objective(), best.bound)) return best;
        const bool cuts = Cuts(master, region.vertex());
        if (cuts) {
            master.AddVertex(region.vertex());
            if (master.vertices() >= kMaxColumns) {
                throw SolveError("the exact solve did not converge: " + std::to_string(master.vertices()) +
                            " vertices of the region generated");
            }
            at_duals = false;
        } else if (at_duals) {
            return best;
        } else {
            at_duals = true;
        }
    }
}

// The vertices of positive weight and their weights, copied out of the master (and claimed first).
void TakeCombination(const RayMaster& master, double radius, ExactAnswer& answer, SolveLimits& limits) {
    for (int k = 0; k < master.vertices(); ++k) {
        const double mu = master.weight(k);
        if (!(mu > 0.0)) continue;
        limits.Claim(BytesOf(master.vertex(k).size(), sizeof(double)), "a region vertex of the answer");
        std::vector<double> v = master.vertex(k);
        for (double& x : v) x *= radius;
        answer.vertices.push_back(std::move(v));
        answer.weights.push_back(mu);
    }
}

// The region is the origin alone: every a . x is 0.
ExactAnswer AtTheOrigin(const std::vector<double>& c, double b, SolveLimits& limits) {
    ExactAnswer answer;
    if (b > 0.0) {
        answer.status = kNoSolution;
        limits.Claim(BytesOf(c.size(), sizeof(double)), "a region vertex of the answer");
        answer.vertices.assign(1, std::vector<double>(c.size(), 0.0));
        answer.weights.assign(1, 1.0);
        return answer;
    }
    answer.status = kUnlimited;
    answer.direction = c;
    for (double& x : answer.direction) x = -x;
    return answer;
}

// The answer of the column generation on the oracle's region.
ExactAnswer GenerateAnswer(SupportFunction& oracle, const std::vector<double>& c, double b, SolveLimits& limits,
                           double zero) {
    if (!(oracle.radius() > 0.0)) return AtTheOrigin(c, b, limits);
    const std::size_t d = c.size();
    const double c_norm = Length(c);
    std::vector<double> unit_c = c;
    for (double& x : unit_c) x /= c_norm;

    ScaledRegion region(oracle);
    RayMaster master(unit_c, &limits);
    region.Lowest(unit_c);
    master.AddVertex(region.vertex());
    std::vector<double> against = unit_c;
    for (double& x : against) x = -x;
    region.Lowest(against);
    master.AddVertex(region.vertex());

    ExactAnswer answer;

    // Seek the ray: the hull of the vertices reaches it, or a dual direction y (with y . c <= 0, as
    // the t column prices) keeps the whole region on its positive side.
    const DualBound separating = Generate(
        master, region, [zero](double gap, double bound) { return gap <= zero || bound > kMissMargin * zero; },
        [](double, double) { return ValueBounds{}; }, limits);
    if (master.objective() > zero) {
        if (!(separating.bound > 0.0)) {
            throw SolveError("the exact solve could not decide whether the ray along c meets the region: the gap " +
                        std::to_string(master.objective()) + " stays above its zero while no direction separates");
        }
        // y tilted away from c by half the margin keeps the region on its positive side.
        answer.status = kUnlimited;
        answer.direction = separating.y;
        for (std::size_t i = 0; i < d; ++i) answer.direction[i] -= 0.5 * separating.bound * unit_c[i];
        return answer;
    }

    // Follow the ray to its entry point (b > 0: minimise t) or its exit point (b <= 0: maximise t).
    // f is t or -t; the bound's hyperplane y . v >= bound holds the whole region. For b = 0 any exit
    // beyond the origin makes x = 0 optimal; the exit is followed all the same, for the facet there.
    const bool entry = b > 0.0;
    master.FollowRay(entry);
    // c . x = b / t at the optimum, t the ray parameter in c's units. The master's hull lies inside D,
    // so its t is the later entry (f = t) or the earlier exit (f = -t); the dual bound holds for all of
    // D, so it bounds t* from the other side: t_master >= t* >= bound when entering, t_master <= t* <=
    // -bound when exiting, and b / t is monotone in t on either side.
    const double to_given_t = region.radius() / c_norm;
    const auto value_at = [&](double t_scaled) {
        return t_scaled > 0.0 ? b / (t_scaled * to_given_t) : std::numeric_limits<double>::quiet_NaN();
    };
    const auto bounds = [&](double f, double bound) {
        return entry ? ValueBounds{value_at(f), value_at(bound)} : ValueBounds{value_at(-f), value_at(-bound)};
    };
    const DualBound support = Generate(
        master, region,
        [&](double f, double bound) {
            if (entry && f <= zero) return true;        // the origin is (within the zero) in D
            if (!entry && -bound <= zero) return true;  // the exit lies at the origin
            return f - bound <= kRelativeGap * std::fabs(f);
        },
        bounds, limits);
    const double t_scaled = master.t();
    if (entry && t_scaled <= zero) {
        answer.status = kNoSolution;
        TakeCombination(master, region.radius(), answer, limits);
        return answer;
    }
    if (!entry && -support.bound <= zero) {
        answer.status = kUnlimited;
        answer.direction = support.y;
        return answer;
    }

    answer.status = kOptimal;
    answer.t = t_scaled * region.radius() / c_norm;
    TakeCombination(master, region.radius(), answer, limits);
    // The hyperplane in the data's units: y . (a / R) >= bound, that is Y . a + Y0 >= 0.
    answer.hyperplane = support.y;
    for (double& x : answer.hyperplane) x /= region.radius();
    answer.term = -support.bound;
    answer.x.assign(d, 0.0);
    if (b != 0.0) {
        for (std::size_t i = 0; i < d; ++i) answer.x[i] = b * answer.hyperplane[i] / -answer.term;
        // Scaled onto the region's own support in x, so that the constraint's minimum over D is b. x
        // lies along the bound's y, so the region is lowest along x at the bound's vertex (in the
        // scaled units): no further call of the oracle.
        const double lowest = region.radius() * DotN(support.vertex.data(), answer.x.data(), static_cast<int>(d));
        if (lowest * b > 0.0) {
            for (double& x : answer.x) x *= b / lowest;
        }
    }
    return answer;
}

}  // namespace

ExactAnswer SolveExactly(SupportFunction& oracle, const std::vector<double>& c, double b, SolveLimits& limits,
                         double zero) {
    const int near_calls_before = oracle.near_calls();
    ExactAnswer answer = GenerateAnswer(oracle, c, b, limits, zero);
    answer.sample_calls = oracle.near_calls() - near_calls_before;
    return answer;
}

}  // namespace kelvani
