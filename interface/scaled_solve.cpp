// The scaled solve: the problem scaled by powers of two when it is made, the engine built from the
// scaled coordinates rounded to single precision only when the walk or the facets need it, the exact
// solve reading the points as given, and the optimum and facets scaled back; an entry of x beyond the
// range of double precision is an error, not a report of inf or 0, and so is, for the file entry's
// report, one beyond single precision.

#include "interface/scaled_solve.h"

#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <utility>

#include "engine/region/engine_region.h"
#include "engine/region/facets_around.h"
#include "engine/walk/vertices3d.h"
#include "interface/memory_claims.h"
#include "kelvani/legacy/error.h"

namespace kelvani {
namespace {

std::string Magnitude(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// The optimum `scaled` of the scaled problem times 2^exponent, the optimum of the given problem.
// Throws kelvani::Error when an entry of it does not fit a normal double.
std::vector<double> UnscaledOptimum(const std::vector<double>& scaled, int exponent) {
    const std::vector<double> x = TimesPowerOfTwo(scaled, exponent);
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (scaled[i] != 0.0 && std::isfinite(scaled[i]) && !std::isnormal(x[i])) {
            throw Error("entry " + std::to_string(i + 1) + " of the optimal x is about 2^" +
                        std::to_string(std::ilogb(scaled[i]) + exponent) +
                        ", beyond the range of double precision; bring the data and the right-hand side closer "
                        "in magnitude");
        }
    }
    return x;
}

// The first d coordinates of each point widened to double, one point after another, claimed from
// `limits` first.
std::vector<double> Widened(const std::vector<Point>& data, int d, SolveLimits& limits) {
    limits.Claim(BytesOf(data.size(), static_cast<std::size_t>(d) * sizeof(double)), "a flat copy of the data points");
    std::vector<double> coordinates;
    coordinates.reserve(data.size() * static_cast<std::size_t>(d));
    for (const Point& p : data) coordinates.insert(coordinates.end(), p.coordinates.begin(), p.coordinates.begin() + d);
    return coordinates;
}

float EngineAlpha(RegionAlpha alpha) {
    return std::visit([](auto given) { return static_cast<float>(given); }, alpha);
}

// The exact solve's facets as the writers and the result take them (single precision), with their
// corners when asked.
std::list<Facet> FacetsOf(const std::vector<FacetRecord>& records, int d, bool with_corners) {
    std::list<Facet> facets;
    for (const FacetRecord& record : records) {
        Facet facet;
        facet.dimension = d;
        facet.k = d - 1;
        facet.normal = Vector(d);
        for (int i = 0; i < d; ++i) facet.normal.coordinates[static_cast<std::size_t>(i)] = static_cast<float>(record.normal[static_cast<std::size_t>(i)]);
        facet.member_h = static_cast<float>(record.h);
        if (with_corners) {
            for (std::size_t k = 0; k + static_cast<std::size_t>(d) <= record.corners.size(); k += static_cast<std::size_t>(d)) {
                facet.vertices.push_back(ExtremePoint{d, std::vector<float>(record.corners.begin() + static_cast<std::ptrdiff_t>(k),
                                                                             record.corners.begin() + static_cast<std::ptrdiff_t>(k) + d)});
            }
            facet.non_triangular = facet.vertices.size() != 3;
        }
        facets.push_back(std::move(facet));
    }
    return facets;
}

}  // namespace

ScaledSolve::ScaledSolve(const std::string& kind, RegionAlpha alpha, int d, int n, const double* points,
                         std::vector<double> weights, std::vector<double> objective, double rhs, SolveLimits& limits)
    : limits_(limits),
      kind_(kind),
      alpha_(alpha),
      d_(d),
      n_(n),
      points_(points),
      weights_(std::move(weights)),
      objective_(std::move(objective)),
      rhs_(rhs),
      scale_(ProblemScale::For(objective_, points_, static_cast<std::size_t>(n) * static_cast<std::size_t>(d), rhs)) {
    // The solve's values c' . x' are 2^(data - rhs - objective) times smaller than the given problem's,
    // the walk's on the engine's data and the exact solve's alike (it takes 2^(objective - data) c).
    limits_.SetValueFactor(std::ldexp(1.0, scale_.data - scale_.rhs - scale_.objective));
}

ScaledSolve::ScaledSolve(const std::string& kind, float alpha, int d, const std::vector<Point>& data,
                         const std::vector<float>& weights, const std::vector<float>& objective, float rhs,
                         SolveLimits& limits)
    : limits_(limits),
      widened_(Widened(data, d, limits)),
      kind_(kind),
      alpha_(alpha),
      d_(d),
      n_(static_cast<int>(data.size())),
      points_(widened_.data()),
      weights_(weights.begin(), weights.end()),
      objective_(objective.begin(), objective.end()),
      rhs_(rhs),
      scale_(ProblemScale::For(objective_, points_, widened_.size(), rhs)) {
    limits_.SetValueFactor(std::ldexp(1.0, scale_.data - scale_.rhs - scale_.objective));
}

// The engine works on the data scaled into the range of single precision and rounded to it (no change
// for the file entry's floats).
ProcessAg& ScaledSolve::Engine() {
    if (!engine_) {
        const auto d = static_cast<std::size_t>(d_);
        limits_.Claim(EngineBytes(static_cast<std::size_t>(n_), d), "the walk's engine");
        limits_.Poll();
        std::vector<Point> points(static_cast<std::size_t>(n_), Point(d_));
        for (std::size_t j = 0; j < points.size(); ++j) {
            for (std::size_t i = 0; i < d; ++i) {
                points[j].coordinates[i] = static_cast<float>(std::ldexp(points_[j * d + i], scale_.data));
            }
        }
        engine_.emplace(kind_, EngineAlpha(alpha_), d_, n_, std::move(points),
                        std::vector<float>(weights_.begin(), weights_.end()));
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
        // Solved on the engine's data 2^data a with 2^rhs b: x = 2^(data - rhs) times its optimum, and
        // the facet's term 2^-data times its.
        std::vector<float> objective(objective_.size());
        for (std::size_t i = 0; i < objective.size(); ++i) {
            objective[i] = static_cast<float>(std::ldexp(objective_[i], scale_.objective));
        }
        outcome = SolveRecorded(Engine(), objective, static_cast<float>(std::ldexp(rhs_, scale_.rhs)), method,
                                keep_facets ? Recorder() : FacetObserver{}, context, limits_);
        if (outcome.status == kOptimal) {
            outcome.x = UnscaledOptimum(outcome.x, scale_.data - scale_.rhs);
            outcome.h = std::ldexp(outcome.h, -scale_.data);
        }
        return outcome;
    }
    // Solved on the data as given with 2^rhs b: x = 2^-rhs times its optimum. The objective only sets
    // the ray's direction; it is handed over as 2^(objective - data) c, so that the region's column
    // scaling meets it in the same numbers as it would on the engine's data.
    const std::vector<double> objective = TimesPowerOfTwo(objective_, scale_.objective - scale_.data);
    outcome = SolveRecordedOnRegion(d_, points_, n_, kind_, alpha_, weights_, objective, std::ldexp(rhs_, scale_.rhs),
                                    context, limits_);
    if (outcome.status == kOptimal) {
        outcome.x = UnscaledOptimum(outcome.x, -scale_.rhs);
        // The facet the ray enters through and its neighbours, read off the data as given (no engine).
        if (keep_facets) {
            EngineRegion region = RegionOf(d_, points_, ExactWeights(kind_, alpha_, n_, weights_), limits_);
            facet_records_ = FacetsAroundOptimum(region, objective, outcome.normal, outcome.h, limits_);
        }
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
    if (!facet_records_.empty()) return FacetsOf(facet_records_, d_, with_corners);
    if (!engine_) return {};
    if (with_corners) AddCorners3d(*engine_, recorded_);
    return FacetsOfUnscaledData(recorded_, scale_.data);
}

std::vector<float> SinglePrecisionOptimum(const std::vector<double>& x) {
    std::vector<float> rounded(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        rounded[i] = static_cast<float>(x[i]);
        if (x[i] != 0.0 && std::isfinite(x[i]) && !std::isnormal(rounded[i])) {
            throw Error("entry " + std::to_string(i + 1) + " of the optimal x is about " + Magnitude(x[i]) +
                        ", beyond the range of single precision; bring the data and the right-hand side "
                        "closer in magnitude");
        }
    }
    return rounded;
}

}  // namespace kelvani
