/*
 * Solves a linear program over a region of weighted points by scaling it to unit size, running the
 * shared column generation on it and scaling the answer back. The solver never sees the points: it
 * calls back into a pricing object, which finds the region's vertex farthest along a given
 * direction. That object reads the coordinates in the caller's array and reuses one buffer, so it
 * must not outlive the problem or serve two calls at once.
 */
#include "bench/fair_peer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace kelvani::bench {
namespace {

using testsupport::Support;

// max over the region divided by the cloud's radius of a . v, and its vertex: the judge's pricing on
// the normalised problem, with the points read as given and the answer divided by the radius.
class Pricing {
public:
    Pricing(const FlatLpProblem& problem, double radius)
        : d_(static_cast<std::size_t>(problem.dimension)),
          n_(problem.weights.size()),
          points_(problem.points.data()),
          radius_(radius),
          weights_(problem.weights),
          ranked_(n_) {
        // Sorting breaks the match between a weight and the point of the same index; that is
        // harmless, since weights go to ranks and not to points.
        std::sort(weights_.begin(), weights_.end());
        // The weighted ranks are the last ones: the largest weights go with the largest projections.
        weighted_ = static_cast<std::size_t>(weights_.end() - std::upper_bound(weights_.begin(), weights_.end(), 0.0));
    }

    // Every entry is refilled on each call because the last selection left the buffer reordered.
    // With weights 0.7, 0, 0.3 and projections 4, 1, 6, the top two ranks are 4 and 6, and the
    // value before scaling is 0.3 * 4 + 0.7 * 6 = 5.4.
    Support Highest(const std::vector<double>& v) {
        for (std::size_t j = 0; j < n_; ++j) {
            const double* x = points_ + j * d_;
            double p = 0.0;
            for (std::size_t i = 0; i < d_; ++i) p += x[i] * v[i];
            ranked_[j] = {p, static_cast<std::uint32_t>(j)};
        }
        const auto lower = [](const Ranked& a, const Ranked& b) { return a.projection < b.projection; };
        const auto first = ranked_.end() - static_cast<std::ptrdiff_t>(weighted_);
        // When every weight is positive there is nothing to split off, and the sort below covers
        // the whole buffer.
        if (first != ranked_.begin()) std::nth_element(ranked_.begin(), first, ranked_.end(), lower);
        std::sort(first, ranked_.end(), lower);

        Support support{0.0, std::vector<double>(d_, 0.0)};
        // Both sequences ascend from here, so equal offsets pair the largest weight with the
        // largest projection.
        const double* w = weights_.data() + (n_ - weighted_);
        for (std::size_t r = 0; r < weighted_; ++r) {
            const Ranked& ranked = first[static_cast<std::ptrdiff_t>(r)];
            const double* x = points_ + ranked.index * d_;
            support.value += w[r] * ranked.projection;
            for (std::size_t i = 0; i < d_; ++i) support.vertex[i] += w[r] * x[i];
        }
        support.value /= radius_;
        for (double& x : support.vertex) x /= radius_;
        return support;
    }

private:
    struct Ranked {
        double projection;
        std::uint32_t index;
    };
    std::size_t d_;
    std::size_t n_;
    const double* points_;
    double radius_;
    std::vector<double> weights_;
    std::size_t weighted_ = 0;
    std::vector<Ranked> ranked_;
};

double Radius(const FlatLpProblem& problem) {
    const auto d = static_cast<std::size_t>(problem.dimension);
    double largest = 0.0;
    for (std::size_t j = 0; j < problem.weights.size(); ++j) {
        double squares = 0.0;
        for (std::size_t i = 0; i < d; ++i) squares += problem.points[j * d + i] * problem.points[j * d + i];
        // Squares are compared so that one root at the end is enough.
        largest = std::max(largest, squares);
    }
    return std::sqrt(largest);
}

}  // namespace

FlatLpProblem Flattened(const testsupport::LpProblem& problem) {
    FlatLpProblem flat;
    flat.dimension = problem.dimension;
    flat.objective = problem.objective;
    flat.rhs = problem.rhs;
    flat.points.reserve(problem.points.size() * static_cast<std::size_t>(problem.dimension));
    for (const std::vector<double>& point : problem.points) flat.points.insert(flat.points.end(), point.begin(), point.end());
    flat.weights = problem.weights;
    return flat;
}

testsupport::LpAnswer SolveByFairColumnGeneration(const FlatLpProblem& problem) {
    const auto d = static_cast<std::size_t>(problem.dimension);
    // The sizes are checked before anything indexes the flat array by them.
    if (problem.dimension < 1 || problem.weights.empty() || problem.points.size() != problem.weights.size() * d ||
        problem.objective.size() != d) {
        throw std::runtime_error("malformed LP problem");
    }
    // As the judge: with a = R a' and c = |c| c', a . x >= b is a' . (R x) >= b, and c . x = (|c| / R) c' . (R x).
    const double radius = Radius(problem);
    double c_norm = 0.0;
    for (double c : problem.objective) c_norm += c * c;
    c_norm = std::sqrt(c_norm);
    // Both lengths are divisors below; written as negations, the tests also refuse a c_norm that
    // is NaN.
    if (!(radius > 0.0) || !(c_norm > 0.0)) throw std::runtime_error("the LP peer needs c != 0 and a cloud off the origin");
    std::vector<double> unit_objective = problem.objective;
    for (double& c : unit_objective) c /= c_norm;
    Pricing pricing(problem, radius);
    testsupport::LpAnswer answer = testsupport::SolveNormalisedWith(
        problem.dimension, unit_objective, problem.rhs, 1.0,
        [&pricing](const std::vector<double>& v) { return pricing.Highest(v); });
    // With |c| = 5 and a radius of 10, the value is halved and x is divided by 10.
    answer.value *= c_norm / radius;
    for (double& x : answer.x) x /= radius;
    return answer;
}

}  // namespace kelvani::bench
