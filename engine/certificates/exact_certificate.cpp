// The three certificates of an exact answer, and the check of the walk's optimum against it, each with
// at most one call of the oracle. Every bound is the rounding of the sum it checks, so a problem scaled
// far up or down is judged alike and a margin above the rounding always decides; each text says what
// was checked, with its figures and bound.

#include "engine/certificates/exact_certificate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/certificates/rounding_bound.h"
#include "engine/common/number_text.h"
#include "geometry/dot.h"

namespace kelvani {
namespace {

// A single-precision answer (the walk's) carries its rounding: it may miss the constraint and the
// optimum by this much relative to b and to the optimal value.
constexpr double kSinglePrecisionAnswer = 1e-5;

std::string Text(double value) { return SignificantText(value, 9); }
std::string Short(double value) { return SignificantText(value, 3); }

// One check and by how much it missed, relative to its own scale.
struct Check {
    bool holds = true;
    double shortfall = 0.0;
};

Check Within(double value, double bound, double scale) {
    if (value <= bound) return {};
    return {false, scale > 0.0 ? (value - bound) / scale : value - bound};
}

Certificate Combined(std::initializer_list<Check> checks, std::string what) {
    Certificate certificate{true, std::move(what), 0.0};
    for (const Check& check : checks) {
        if (check.holds) continue;
        certificate.holds = false;
        certificate.shortfall = std::max(certificate.shortfall, check.shortfall);
    }
    return certificate;
}

// min over D of a . y and the bound on its rounding.
struct Lowest {
    double value = 0.0;
    double rounding = 0.0;
};

Lowest LowestOver(SupportOracle& oracle, const std::vector<double>& y) {
    std::vector<double> vertex(y.size());
    const double value = oracle.Lowest(y.data(), vertex.data());
    return {value, LowestRounding(static_cast<std::size_t>(oracle.size()), y.size(), oracle.radius(), Length(y))};
}

// The answer's vertices with their weights normalised to sum 1, combined, less t c (t also divided by
// the weights' sum): its distance from the ray point, and the bound on the rounding of that distance
// (the vertices' own, the allowance, and the sum's).
struct Combination {
    bool convex = false;
    double t = 0.0;
    double distance = 0.0;
    double rounding = 0.0;
};

Combination CombinationOf(SupportOracle& oracle, const ExactAnswer& answer, const std::vector<double>& c,
                          double vertex_allowance) {
    Combination combination;
    if (answer.vertices.empty() || answer.vertices.size() != answer.weights.size()) return combination;
    double total = 0.0;
    for (const double w : answer.weights) {
        if (!(w >= 0.0)) return combination;
        total += w;
    }
    if (!(total > 0.0)) return combination;
    combination.convex = true;
    combination.t = answer.t / total;
    std::vector<double> point(c.size(), 0.0);
    for (std::size_t k = 0; k < answer.vertices.size(); ++k) {
        const double w = answer.weights[k] / total;
        for (std::size_t i = 0; i < c.size(); ++i) point[i] += w * answer.vertices[k][i];
    }
    for (std::size_t i = 0; i < c.size(); ++i) point[i] -= combination.t * c[i];
    combination.distance = Length(point);
    const double radius = oracle.radius();
    const double terms = static_cast<double>(answer.vertices.size()) + 3.0;
    combination.rounding = VertexRounding(static_cast<std::size_t>(oracle.size()), radius) + vertex_allowance +
                           Gamma(terms) * (radius + combination.t * Length(c)) + Gamma(c.size()) * radius;
    return combination;
}

std::string Vertices(const ExactAnswer& answer) { return std::to_string(answer.vertices.size()) + " region vertices"; }

std::string Feasibility(const Lowest& lowest, double b) {
    return "min over the region of a . x is " + Text(lowest.value) + " against b = " + Text(b) + " (rounding " +
           Short(lowest.rounding) + ")";
}

Check FeasibleCheck(const Lowest& lowest, double b, double slack, double radius, double x_length) {
    return Within(b - lowest.value, lowest.rounding + Gamma(1) * std::fabs(b) + slack, radius * x_length);
}

Certificate Optimal(SupportOracle& oracle, const std::vector<double>& c, double b, const ExactAnswer& answer,
                    double vertex_allowance) {
    const double radius = oracle.radius();
    const Combination on_ray = CombinationOf(oracle, answer, c, vertex_allowance);
    const Check combined{on_ray.convex && answer.t > 0.0, on_ray.convex ? 0.0 : 1.0};
    const Check reaches = Within(on_ray.distance, on_ray.rounding, radius);
    const std::string combination = Vertices(answer) + " combine to the ray point t c at t = " + Text(on_ray.t) +
                                    " (off by " + Text(on_ray.distance) + ", rounding " + Short(on_ray.rounding) + ")";
    if (b == 0.0) return Combined({combined, reaches}, "x = 0 and " + combination);

    const Lowest lowest = LowestOver(oracle, answer.x);
    const Check feasible = FeasibleCheck(lowest, b, 0.0, radius, Length(answer.x));
    // For b > 0 a feasible x also keeps the region off the origin: beyond its rounding, or the origin
    // may lie in the region after all.
    const Check separates = b > 0.0 ? Within(-lowest.value, -lowest.rounding, radius * Length(answer.x)) : Check{};
    const double value = Dot(c, answer.x);
    const double bound = b / on_ray.t;
    // b / t moves with t by |b / t| |dt| / t, and the ray point is known within the combination's bound.
    const double moves = std::fabs(bound) * (on_ray.rounding / (on_ray.t * Length(c)) + Gamma(2));
    const double room = Gamma(c.size() + 1.0) * MagnitudeOfDot(c, answer.x) + moves + kOptimalityGap * std::fabs(bound);
    const Check meets = Within(std::fabs(value - bound), room, std::fabs(bound));
    return Combined({combined, reaches, feasible, separates, meets},
                    Feasibility(lowest, b) + "; " + combination + ", so c . x = " + Text(value) +
                        " meets its bound b / t = " + Text(bound));
}

Certificate Unlimited(SupportOracle& oracle, const std::vector<double>& c, double b, const std::vector<double>& y,
                      double flat_allowance, CheckOf check) {
    if (y.size() != c.size()) return Certificate{false, "no direction of descent was given", 1.0};
    const double descent = Dot(c, y);
    const double descent_rounding = Gamma(c.size() + 1.0) * MagnitudeOfDot(c, y);
    Lowest lowest = LowestOver(oracle, y);
    lowest.rounding += flat_allowance * Length(y);
    const double scale = oracle.radius() * Length(y);
    const Check falls = Within(descent, -descent_rounding, MagnitudeOfDot(c, y));
    // b > 0: D strictly on y's positive side proves the origin outside D; b <= 0: on it or beyond.
    const bool strictly = b > 0.0 && check == CheckOf::kProof;
    const Check rises = strictly ? Within(-lowest.value, -lowest.rounding, scale) : Within(-lowest.value, lowest.rounding, scale);
    return Combined({falls, rises}, "a direction y with c . y = " + Text(descent) + " and min over the region of a . y = " +
                                        Text(lowest.value) + " (rounding " + Short(lowest.rounding) + ")");
}

// The combination's point p, and the region's least a . y along y = p / |p|: were the origin within
// the rounding of the region's boundary, that least value would lie within the rounding of 0 or above.
struct Depth {
    bool measured = false;
    Lowest along;
};

Depth DepthAlongTheMiss(SupportOracle& oracle, const ExactAnswer& answer, const std::vector<double>& c) {
    std::vector<double> point(c.size(), 0.0);
    double total = 0.0;
    for (std::size_t k = 0; k < answer.vertices.size(); ++k) total += answer.weights[k];
    for (std::size_t k = 0; k < answer.vertices.size(); ++k) {
        for (std::size_t i = 0; i < c.size(); ++i) point[i] += answer.weights[k] / total * answer.vertices[k][i];
    }
    const double length = Length(point);
    if (!(length > 0.0)) return {};
    for (double& x : point) x /= length;
    return {true, LowestOver(oracle, point)};
}

Certificate NoSolution(SupportOracle& oracle, const std::vector<double>& c, double b, const ExactAnswer& answer,
                       double vertex_allowance) {
    const Combination at_origin = CombinationOf(oracle, answer, c, vertex_allowance);
    const Check combined{b > 0.0 && answer.t == 0.0 && at_origin.convex, 1.0};
    const double radius = oracle.radius();
    const Check reaches = Within(at_origin.distance, at_origin.rounding, radius);
    std::string what = Vertices(answer) + " combine to the origin (off by " + Text(at_origin.distance) + ", rounding " +
                       Short(at_origin.rounding) + ", radius " + Text(radius) + ")";
    // A combination that misses the origin, even within its rounding, is checked for depth: the origin
    // must lie inside the region beyond the rounding along the way it was missed.
    Check deep;
    if (combined.holds && reaches.holds && at_origin.distance > 0.0) {
        const Depth depth = DepthAlongTheMiss(oracle, answer, c);
        if (depth.measured) {
            const double rounding = at_origin.rounding + depth.along.rounding;
            deep = Within(depth.along.value, -rounding, radius);
            what += ", and min over the region of a . y along the miss is " + Text(depth.along.value) + " (rounding " +
                    Short(rounding) + ")";
        }
    }
    return Combined({combined, reaches, deep}, what);
}

}  // namespace

Certificate Certify(SupportOracle& oracle, const std::vector<double>& c, double b, const ExactAnswer& answer,
                    double vertex_allowance, CheckOf check) {
    switch (answer.status) {
        case kOptimal: return Optimal(oracle, c, b, answer, vertex_allowance);
        case kUnlimited: return Unlimited(oracle, c, b, answer.direction, vertex_allowance, check);
        case kNoSolution: return NoSolution(oracle, c, b, answer, vertex_allowance);
        case kUndecided: break;
    }
    return Certificate{false, "an outcome that is not decided", 1.0};
}

Certificate CertifyAgainst(SupportOracle& oracle, const std::vector<double>& c, double b,
                           const std::vector<double>& x, const ExactAnswer& exact) {
    const Lowest lowest = LowestOver(oracle, x);
    const Check feasible = FeasibleCheck(lowest, b, kSinglePrecisionAnswer * std::fabs(b), oracle.radius(), Length(x));
    const double value = Dot(c, x);
    const double best = Dot(c, exact.x);
    const double room = kSinglePrecisionAnswer * std::fabs(best) + Gamma(c.size() + 1.0) * MagnitudeOfDot(c, x);
    const Check matches = Within(std::fabs(value - best), room, std::fabs(best));
    return Combined({feasible, matches},
                    Feasibility(lowest, b) + "; c . x = " + Text(value) + " against the certified optimum " + Text(best));
}

}  // namespace kelvani
