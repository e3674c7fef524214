// The scaled solve: the problem scaled by powers of two when it is made, the engine built from the
// scaled coordinates only when the walk or the facets need it, the exact solve handed the points
// outright, and the optimum and facets scaled back; an entry of x beyond the normal single range is an
// error, not a report of inf or 0.

#include "interface/scaled_solve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>

#include "engine/walk/vertices3d.h"
#include "interface/memory_claims.h"
#include "kelvani/legacy/error.h"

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

// The first d coordinates of each point, one point after another, claimed from `limits` first.
std::vector<float> Coordinates(const std::vector<Point>& data, int d, SolveLimits& limits) {
    limits.Claim(BytesOf(data.size(), static_cast<std::size_t>(d) * sizeof(float)), "a flat copy of the data points");
    std::vector<float> coordinates;
    coordinates.reserve(data.size() * static_cast<std::size_t>(d));
    for (const Point& p : data) coordinates.insert(coordinates.end(), p.coordinates.begin(), p.coordinates.begin() + d);
    return coordinates;
}

}  // namespace

ScaledSolve::ScaledSolve(const std::string& kind, float alpha, int d, std::vector<float> coordinates,
                         const std::vector<float>& weights, const std::vector<float>& objective, float rhs,
                         SolveLimits& limits)
    : limits_(limits),
      scale_(ProblemScale::For(objective, coordinates, rhs)),
      kind_(kind),
      alpha_(alpha),
      d_(d),
      coordinates_(TimesPowerOfTwo(std::move(coordinates), scale_.data)),
      weights_(weights),
      objective_(TimesPowerOfTwo(objective, scale_.objective)),
      rhs_(std::ldexp(rhs, scale_.rhs)) {
    // The solve's values c' . x' are 2^(data - rhs - objective) times smaller than the given problem's.
    limits_.SetValueFactor(std::ldexp(1.0, scale_.data - scale_.rhs - scale_.objective));
}

ScaledSolve::ScaledSolve(const std::string& kind, float alpha, int d, const std::vector<Point>& data,
                         const std::vector<float>& weights, const std::vector<float>& objective, float rhs,
                         SolveLimits& limits)
    : ScaledSolve(kind, alpha, d, Coordinates(data, d, limits), weights, objective, rhs, limits) {}

ProcessAg& ScaledSolve::Engine() {
    if (!engine_) {
        if (coordinates_.empty()) throw Error("the engine was asked for after the exact solve took the points");
        const auto d = static_cast<std::size_t>(d_);
        limits_.Claim(EngineBytes(coordinates_.size() / d, d), "the walk's engine");
        limits_.Poll();
        std::vector<Point> points(coordinates_.size() / d, Point(d_));
        for (std::size_t j = 0; j < points.size(); ++j) {
            std::copy_n(coordinates_.begin() + static_cast<std::ptrdiff_t>(j * d), d, points[j].coordinates.begin());
        }
        engine_.emplace(kind_, alpha_, d_, static_cast<int>(points.size()), std::move(points), weights_);
    }
    return *engine_;
}

std::vector<Point> ScaledSolve::Data() {
    const ProcessAg& engine = Engine();
    limits_.Claim(BytesOf(engine.data.size(), PointBytes(static_cast<std::size_t>(d_))), "a copy of the engine's data");
    return TimesPowerOfTwo(engine.data, -scale_.data);
}

Point ScaledSolve::Centre() { return TimesPowerOfTwo(Engine().centre, -scale_.data); }

SolveOutcome ScaledSolve::Run(SolveMethod method, bool keep_facets, SolveContext& context) {
    SolveOutcome outcome;
    if (method == SolveMethod::kWalk) {
        outcome = SolveRecorded(Engine(), objective_, rhs_, method, keep_facets ? Recorder() : FacetObserver{}, context,
                                limits_);
    } else {
        // The engine the facets need is built first; after that nothing reads the points, and the
        // region takes them.
        if (keep_facets) Engine();
        outcome = SolveRecordedOnRegion(d_, std::move(coordinates_), kind_, alpha_, weights_, objective_, rhs_, context,
                                        limits_);
        if (outcome.status == kOptimal && keep_facets) RecordOptimumFacets(Engine(), outcome.facet, Recorder());
    }
    if (outcome.status == kOptimal) {
        outcome.x = UnscaledOptimum(outcome.x, scale_.data - scale_.rhs);
        outcome.facet = FacetsOfUnscaledData({outcome.facet}, scale_.data).front();
    }
    return outcome;
}

FacetObserver ScaledSolve::Recorder() {
    return [this](const Facet& facet) {
        limits_.Claim(sizeof(Facet) + BytesOf(facet.permutation.size(), sizeof(int)), "a facet the solve records");
        recorded_.push_back(facet);
    };
}

std::list<Facet> ScaledSolve::Facets(bool with_corners) {
    if (!engine_) return {};
    if (with_corners) AddCorners3d(*engine_, recorded_);
    return FacetsOfUnscaledData(recorded_, scale_.data);
}

}  // namespace kelvani
