#include "engine/exact/exact_solve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/exact/ray_master.h"
#include "kelvani/error.h"

namespace kelvani {
namespace {

// The scaled problem has |c| = 1 and the region inside the unit ball: a gap between the ray and the
// hull, or a ray parameter, below this counts as zero.
constexpr double kZeroGap = 1e-9;
// The column generation stops once no vertex lies below the master's hyperplane by more than this
// fraction of the master's objective, or by more than the rounding of the oracle's sums.
constexpr double kRelativeGap = 1e-11;
constexpr double kSumRounding = 1e-12;
// A safeguard: column generation on these masters settles within a few hundred vertices.
constexpr int kMaxColumns = 20000;

double Norm(const std::vector<double>& v) {
    double squares = 0.0;
    for (double x : v) squares += x * x;
    return std::sqrt(squares);
}

// The region, seen by the master: points divided by the cloud's radius.
class ScaledRegion {
public:
    explicit ScaledRegion(SupportOracle& oracle)
        : oracle_(oracle), radius_(oracle.radius()), vertex_(static_cast<std::size_t>(oracle.dimension())) {}

    // min over the scaled region of y . v, its vertex in scaled coordinates kept for vertex().
    double Lowest(const std::vector<double>& y) {
        const double lowest = oracle_.Lowest(y.data(), vertex_.data()) / radius_;
        for (double& v : vertex_) v /= radius_;
        return lowest;
    }
    const double* vertex() const { return vertex_.data(); }
    double radius() const { return radius_; }

private:
    SupportOracle& oracle_;
    double radius_;
    std::vector<double> vertex_;
};

bool AlreadyAColumn(const RayMaster& master, const double* vertex) {
    for (int k = master.vertices() - 1; k >= 0; --k) {
        if (std::equal(master.vertex(k).begin(), master.vertex(k).end(), vertex)) return true;
    }
    return false;
}

// Adds the region's lowest vertex under the master's dual hyperplane as a column until `settled` says
// it lies close enough to the hyperplane (or it is a column already: the LP solver's own tolerance has
// been reached). Returns how far below the hyperplane that vertex lies at the end.
template <typename Settled>
double Generate(RayMaster& master, ScaledRegion& region, const Settled& settled) {
    for (;;) {
        master.Solve();
        const double below = -(region.Lowest(master.y()) + master.y0());
        if (below <= kSumRounding || settled(below) || AlreadyAColumn(master, region.vertex())) return below;
        if (master.vertices() >= kMaxColumns) {
            throw Error("the exact solve did not converge: " + std::to_string(master.vertices()) +
                        " vertices of the region generated");
        }
        master.AddVertex(region.vertex());
    }
}

void TakeCombination(const RayMaster& master, double radius, ExactAnswer& answer) {
    for (int k = 0; k < master.vertices(); ++k) {
        const double mu = master.weight(k);
        if (!(mu > 0.0)) continue;
        std::vector<double> v = master.vertex(k);
        for (double& x : v) x *= radius;
        answer.vertices.push_back(std::move(v));
        answer.weights.push_back(mu);
    }
}

// The region is the origin alone: every a . x is 0.
ExactAnswer AtTheOrigin(const std::vector<double>& c, double b) {
    ExactAnswer answer;
    if (b > 0.0) {
        answer.status = kNoSolution;
        answer.vertices.assign(1, std::vector<double>(c.size(), 0.0));
        answer.weights.assign(1, 1.0);
        return answer;
    }
    answer.status = kUnlimited;
    answer.direction = c;
    for (double& x : answer.direction) x = -x;
    return answer;
}

}  // namespace

ExactAnswer SolveExactly(SupportOracle& oracle, const std::vector<double>& c, double b) {
    const int calls_before = oracle.calls();
    if (!(oracle.radius() > 0.0)) return AtTheOrigin(c, b);
    const std::size_t d = c.size();
    const double c_norm = Norm(c);
    std::vector<double> unit_c = c;
    for (double& x : unit_c) x /= c_norm;

    ScaledRegion region(oracle);
    RayMaster master(unit_c);
    region.Lowest(unit_c);
    master.AddVertex(region.vertex());
    std::vector<double> against = unit_c;
    for (double& x : against) x = -x;
    region.Lowest(against);
    master.AddVertex(region.vertex());

    ExactAnswer answer;
    const auto finish = [&](ExactAnswer& done) -> ExactAnswer& {
        done.oracle_calls = oracle.calls() - calls_before;
        done.columns = master.vertices();
        return done;
    };

    // Seek the ray: stop at a zero gap, or when no vertex can close it any further.
    const double below = Generate(master, region, [&](double below) {
        return master.objective() <= kZeroGap || below <= kRelativeGap * master.objective();
    });
    if (master.objective() > kZeroGap) {
        // min over D of y . v >= -y0 - below > 0 while y . c <= 0 (the t column prices at y . c <= 0):
        // y tilted away from c by half that margin keeps the region on its positive side.
        const double margin = -master.y0() - below;
        answer.status = kUnlimited;
        answer.direction = master.y();
        for (std::size_t i = 0; i < d; ++i) answer.direction[i] -= 0.5 * margin * unit_c[i];
        return finish(answer);
    }

    // Follow the ray to its entry point (b > 0) or its exit point (b <= 0).
    const bool entry = b > 0.0;
    master.FollowRay(entry);
    Generate(master, region, [&](double below) {
        if (entry && master.t() <= kZeroGap) return true;
        return below <= kRelativeGap * master.t();
    });
    const double t_scaled = master.t();
    answer.t = t_scaled * region.radius() / c_norm;
    if (t_scaled <= kZeroGap) {
        if (entry) {
            answer.status = kNoSolution;
            answer.t = 0.0;
            TakeCombination(master, region.radius(), answer);
        } else {
            answer.status = kUnlimited;
            answer.direction = master.y();
        }
        return finish(answer);
    }

    answer.status = kOptimal;
    TakeCombination(master, region.radius(), answer);
    // The hyperplane in the data's units: y . (a / R) + y0 >= 0.
    answer.hyperplane = master.y();
    for (double& x : answer.hyperplane) x /= region.radius();
    answer.term = master.y0();
    answer.x.assign(d, 0.0);
    if (b != 0.0) {
        for (std::size_t i = 0; i < d; ++i) answer.x[i] = b * answer.hyperplane[i] / -answer.term;
        // Scaled onto the region's own support in x, so that the constraint's minimum over D is b.
        std::vector<double> vertex(d);
        const double lowest = oracle.Lowest(answer.x.data(), vertex.data());
        if (lowest * b > 0.0) {
            for (double& x : answer.x) x *= b / lowest;
        }
    }
    return finish(answer);
}

}  // namespace kelvani
