// The three certificates of an exact answer, and the check of the walk's optimum against it, each with
// at most one call of the oracle. Tolerances are relative to |b|, R |x| and the objective's own size, so
// a problem scaled far up or down is judged alike; each text says what was checked, with its figures.

#include "engine/certificates/exact_certificate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include "engine/common/number_text.h"
#include "geometry/dot.h"

namespace kelvani {
namespace {

// Relative tolerances: of a constraint's value against |b| + R |x|, of a combination's point
// against R, and of an objective against its own size.
constexpr double kFeasible = 1e-9;
constexpr double kOnRay = 1e-8;
constexpr double kObjective = 1e-7;
// A single-precision answer (the walk's) carries its rounding: it may miss the constraint and the
// optimum by this much relative to the numbers involved.
constexpr double kSinglePrecisionAnswer = 1e-5;

std::string Text(double value) { return SignificantText(value, 9); }

double LowestOver(SupportFunction& oracle, const std::vector<double>& y) {
    std::vector<double> vertex(y.size());
    return oracle.Lowest(y.data(), vertex.data());
}

// How far the combination of the answer's vertices lies from t c, or an empty text when its weights
// are not convex.
struct Combination {
    bool convex = false;
    double distance = 0.0;
};
Combination CombinationOf(const ExactAnswer& answer, const std::vector<double>& c) {
    Combination combination;
    if (answer.vertices.empty()) return combination;
    double total = 0.0;
    std::vector<double> point(c.size(), 0.0);
    for (std::size_t k = 0; k < answer.vertices.size(); ++k) {
        if (!(answer.weights[k] >= 0.0)) return combination;
        total += answer.weights[k];
        for (std::size_t i = 0; i < c.size(); ++i) point[i] += answer.weights[k] * answer.vertices[k][i];
    }
    for (std::size_t i = 0; i < c.size(); ++i) point[i] -= answer.t * c[i];
    combination.convex = std::fabs(total - 1.0) <= kFeasible;
    combination.distance = Length(point);
    return combination;
}

Certificate Held(bool holds, std::string what) { return Certificate{holds, std::move(what)}; }

Certificate Feasible(SupportFunction& oracle, double b, const std::vector<double>& x, double tolerance = kFeasible) {
    const double lowest = LowestOver(oracle, x);
    const double slack = tolerance * (std::fabs(b) + oracle.radius() * Length(x));
    return Held(lowest >= b - slack, "min over the region of a . x is " + Text(lowest) + " against b = " + Text(b));
}

Certificate Optimal(SupportFunction& oracle, const std::vector<double>& c, double b, const ExactAnswer& answer) {
    if (b == 0.0) {
        const Combination on_ray = CombinationOf(answer, c);
        const bool holds = answer.t > 0.0 && on_ray.convex && on_ray.distance <= kOnRay * oracle.radius();
        return Held(holds, "x = 0 and " + std::to_string(answer.vertices.size()) +
                               " region vertices combine to the ray point t c at t = " + Text(answer.t) +
                               " (off by " + Text(on_ray.distance) + ")");
    }
    const Certificate feasible = Feasible(oracle, b, answer.x);
    const Combination on_ray = CombinationOf(answer, c);
    const double value = Dot(c, answer.x);
    const double bound = b / answer.t;
    const bool holds = feasible && answer.t > 0.0 && on_ray.convex && on_ray.distance <= kOnRay * oracle.radius() &&
                       std::fabs(value - bound) <= kObjective * std::fabs(bound);
    return Held(holds, feasible.what + "; " + std::to_string(answer.vertices.size()) +
                           " region vertices combine to the ray point t c at t = " + Text(answer.t) + " (off by " +
                           Text(on_ray.distance) + "), so c . x = " + Text(value) + " meets its bound b / t = " +
                           Text(bound));
}

Certificate Unlimited(SupportFunction& oracle, const std::vector<double>& c, double b, const std::vector<double>& y) {
    if (y.size() != c.size()) return Held(false, "no direction of descent was given");
    const double descent = Dot(c, y);
    const double lowest = LowestOver(oracle, y);
    const bool rises = b > 0.0 ? lowest > 0.0 : lowest >= -kFeasible * oracle.radius() * Length(y);
    return Held(descent < 0.0 && rises, "a direction y with c . y = " + Text(descent) +
                                            " and min over the region of a . y = " + Text(lowest));
}

Certificate NoSolution(SupportFunction& oracle, const std::vector<double>& c, double b, const ExactAnswer& answer) {
    const Combination at_origin = CombinationOf(answer, c);
    const bool holds = b > 0.0 && answer.t == 0.0 && at_origin.convex && at_origin.distance <= kOnRay * oracle.radius();
    return Held(holds, std::to_string(answer.vertices.size()) + " region vertices combine to the origin (off by " +
                           Text(at_origin.distance) + ", radius " + Text(oracle.radius()) + ")");
}

}  // namespace

Certificate Certify(SupportFunction& oracle, const std::vector<double>& c, double b, const ExactAnswer& answer) {
    switch (answer.status) {
        case kOptimal: return Optimal(oracle, c, b, answer);
        case kUnlimited: return Unlimited(oracle, c, b, answer.direction);
        case kNoSolution: return NoSolution(oracle, c, b, answer);
    }
    return Held(false, "an unknown outcome");
}

Certificate CertifyAgainst(SupportFunction& oracle, const std::vector<double>& c, double b,
                           const std::vector<double>& x, const ExactAnswer& exact) {
    const Certificate feasible = Feasible(oracle, b, x, kSinglePrecisionAnswer);
    const double value = Dot(c, x);
    const double best = Dot(c, exact.x);
    const double room = kSinglePrecisionAnswer * std::max(std::fabs(best), Length(c) * Length(x));
    return Held(feasible && value <= best + room,
                feasible.what + "; c . x = " + Text(value) + " against the certified optimum " + Text(best));
}

}  // namespace kelvani
