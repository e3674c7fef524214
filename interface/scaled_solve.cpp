#include "interface/scaled_solve.h"

#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>

#include "kelvani/error.h"

namespace kelvani {
namespace {

// The optimum `scaled` of the scaled problem times 2^exponent, the optimum of the given problem.
// Throws kelvani::Error when an entry of it does not fit a normal single-precision number (data far
// smaller or larger than the right-hand side): a report of inf or of a flushed zero would be wrong.
std::vector<float> UnscaledOptimum(const std::vector<float>& scaled, int exponent) {
    const std::vector<float> x = TimesPowerOfTwo(scaled, exponent);
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (scaled[i] != 0.0f && std::isfinite(scaled[i]) && !std::isnormal(x[i])) {
            std::ostringstream magnitude;
            magnitude << std::ldexp(static_cast<double>(scaled[i]), exponent);
            throw Error("entry " + std::to_string(i + 1) + " of the optimal x is about " + magnitude.str() +
                        ", beyond the range of single precision; bring the data and the right-hand side "
                        "closer in magnitude");
        }
    }
    return x;
}

}  // namespace

ScaledSolve::ScaledSolve(const std::string& kind, float alpha, int d, int n, const std::vector<Point>& data,
                         const std::vector<float>& weights, const std::vector<float>& objective, float rhs)
    : scale_(ProblemScale::For(objective, data, rhs)),
      engine_(kind, alpha, d, n, TimesPowerOfTwo(data, scale_.data), weights),
      objective_(TimesPowerOfTwo(objective, scale_.objective)),
      rhs_(std::ldexp(rhs, scale_.rhs)) {}

std::vector<Point> ScaledSolve::Data() const { return TimesPowerOfTwo(engine_.data, -scale_.data); }

Point ScaledSolve::Centre() const { return TimesPowerOfTwo(engine_.centre, -scale_.data); }

SolveOutcome ScaledSolve::Run(SolveMethod method, bool keep_facets, SolveContext& context) {
    SolveOutcome outcome = SolveRecorded(engine_, objective_, rhs_, method, keep_facets, context);
    if (outcome.status == kOptimal) {
        outcome.x = UnscaledOptimum(outcome.x, scale_.data - scale_.rhs);
        outcome.facet = FacetsOfUnscaledData({outcome.facet}, scale_.data).front();
    }
    return outcome;
}

std::list<Facet> ScaledSolve::Facets(bool with_corners) {
    if (with_corners) engine_.CalculateAllVertices3d();
    return FacetsOfUnscaledData(engine_.facets, scale_.data);
}

}  // namespace kelvani
