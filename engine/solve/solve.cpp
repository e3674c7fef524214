// The two methods of a solve. The exact one solves and certifies on the region in its column-scaled
// units and hands back x and the optimum's facet in the data's units; the walk one runs the walk, then
// the exact solve, and reports the walk's answer only where it certifies against the exact optimum.

#include "engine/solve/solve.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "engine/walk/candidates.h"
#include "engine/certificates/exact_certificate.h"
#include "engine/exact/exact_solve.h"
#include "engine/solve/span_solve.h"
#include "engine/region/engine_region.h"
#include "engine/region/supporting_face.h"
#include "engine/region/weighted_cloud.h"
#include "geometry/dot.h"
#include "kelvani/legacy/error.h"

namespace kelvani {
namespace {

// Points whose projections on the optimum's normal lie within this fraction of the cloud's radius
// form one block of its face.
constexpr double kFaceTieTolerance = 1e-6;

// The exact answer of the problem in the region's scaled units, certified there, with its x and
// hyperplane also in the data's units.
struct ExactResult {
    ExactAnswer scaled;
    Certificate certificate;
    std::vector<double> x;
    std::vector<double> hyperplane;
};

ExactResult SolveCertified(EngineRegion& region, const std::vector<double>& c, double b, SolveLimits& limits) {
    // The exact path: the span presolve, the solve in the span's coordinates, the answer mapped back
    // and certified in the data's (span_solve.h).
    CertifiedAnswer solved = SolveInSpan(region.oracle, region.ScaledPoint(c), b, limits);
    ExactResult result{std::move(solved.answer), std::move(solved.certificate), {}, {}};
    if (!result.certificate) {
        throw Error("the solve's answer could not be certified: " + result.certificate.what);
    }
    result.x = region.GivenMultiplier(result.scaled.x);
    // A zero entry is written as +0, whatever the sign the arithmetic left it.
    for (double& entry : result.x) entry += 0.0;
    result.hyperplane = region.GivenMultiplier(result.scaled.hyperplane);
    return result;
}

// The facet the optimum lies on: u = -x / |x| and h = b / |x| when b != 0 (then u . a + h <= 0 on D is
// a . x >= b), else the master's hyperplane Y . a + Y0 >= 0 made a unit outward normal.
void SetOptimumFacet(const ExactResult& exact, double b, SolveOutcome& outcome) {
    std::vector<double> u = exact.hyperplane;
    double h = exact.scaled.term;
    if (b != 0.0) {
        u = exact.x;
        h = -b;
    }
    const double length = Length(u);
    for (double& entry : u) entry = -entry / length;
    outcome.normal = std::move(u);
    outcome.h = -h / length;
}

// The face the optimum lies on, read off the engine's data along its normal: its ordering and blocks,
// with the optimum's normal and term in single precision.
Facet OptimumFace(const ProcessAg& engine, const std::vector<double>& normal, double h) {
    std::vector<float> u(normal.begin(), normal.end());
    Facet face = SupportingFace(WeightedCloud(engine), u, kFaceTieTolerance);
    face.normal.coordinates = std::move(u);
    face.member_h = static_cast<float>(h);
    return face;
}

}  // namespace

// The face the optimum lies on and the neighbours one pass of the walk would build from it: what a
// picture of the answer needs around it.
void RecordOptimumFacets(const ProcessAg& engine, const std::vector<double>& normal, double h,
                         const FacetObserver& record) {
    const Facet face = OptimumFace(engine, normal, h);
    try {
        ForEachCandidate(engine, face, SplitBlockVectors::kIncluded, record);
    } catch (const Error&) {
        // A face whose blocks are too long to split has no neighbours to show; the face itself stays.
    }
    record(face);
}

namespace {

SolveOutcome OutcomeOf(const ExactResult& exact, double b, int oracle_calls) {
    SolveOutcome outcome;
    outcome.status = exact.scaled.status;
    outcome.oracle_calls = oracle_calls;
    outcome.certificate = exact.certificate.what;
    if (outcome.status != kOptimal) return outcome;
    SetOptimumFacet(exact, b, outcome);
    outcome.x = exact.x;
    return outcome;
}

// x = -(b / h) u from the walk's facet, in the walk's arithmetic: q = b / h once, then x_i = (-u_i) q.
std::vector<float> DecisionFromFacet(const Facet& facet, float rhs) {
    const float q = rhs / facet.member_h;
    std::vector<float> x(facet.normal.coordinates.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = (-facet.normal.coordinates[i]) * q;
    return x;
}

SolveOutcome SolveByWalk(ProcessAg& engine, const Point& origin, const Point& objective, float rhs,
                         const SolveSettings& settings, SolveLimits& limits) {
    std::optional<WalkResult> walk;
    std::string walk_failure;
    WalkSettings walk_settings = settings.walk;
    walk_settings.limits = &limits;
    try {
        walk = RunFacetSearch(engine, origin, objective, walk_settings, {});
    } catch (const Error& failure) {
        walk_failure = failure.what();
    }
    EngineRegion region = RegionOf(engine, limits);
    const std::vector<double> c = Widened(objective.coordinates, objective.coordinates.size());
    const ExactResult exact = SolveCertified(region, c, rhs, limits);

    if (walk && walk->status == exact.scaled.status) {
        SolveOutcome outcome;
        outcome.status = exact.scaled.status;
        outcome.passes = walk->passes;
        outcome.oracle_calls = region.oracle.calls();
        if (outcome.status != kOptimal) {
            outcome.certificate = "the walk's outcome, certified by " + exact.certificate.what;
            return outcome;
        }
        // For b = 0 the optimum is x = 0, written as such rather than as -(0 / h) u's signed zeros.
        std::vector<float> x = rhs == 0.0f ? std::vector<float>(walk->facet.normal.coordinates.size(), 0.0f)
                                           : DecisionFromFacet(walk->facet, rhs);
        const Certificate agrees =
            CertifyAgainst(region.oracle, region.ScaledPoint(c), rhs, region.ScaledMultiplier(Widened(x, x.size())), exact.scaled);
        if (agrees) {
            outcome.x.assign(x.begin(), x.end());
            outcome.normal.assign(walk->facet.normal.coordinates.begin(), walk->facet.normal.coordinates.end());
            outcome.h = walk->facet.member_h;
            outcome.certificate = "the walk's optimum: " + agrees.what;
            return outcome;
        }
        walk_failure = agrees.what;
    } else if (walk) {
        walk_failure = std::string("it ended ") + StatusName(walk->status);
    }
    SolveOutcome outcome = OutcomeOf(exact, rhs, region.oracle.calls());
    outcome.passes = walk ? walk->passes : 0;
    outcome.certificate += " (the exact solve's answer: the walk's did not certify, " + walk_failure + ")";
    if (outcome.status == kOptimal && settings.walk.record) {
        settings.walk.record(OptimumFace(engine, outcome.normal, outcome.h));
    }
    return outcome;
}

SolveOutcome SolveExact(const ProcessAg& engine, const Point& objective, float rhs, const SolveSettings& settings,
                        SolveLimits& limits) {
    EngineRegion region = RegionOf(engine, limits);
    SolveOutcome outcome =
        SolveOnRegion(region, Widened(objective.coordinates, objective.coordinates.size()), rhs, limits);
    if (settings.walk.progress.start_facet_reached) settings.walk.progress.start_facet_reached();
    if (outcome.status == kOptimal && settings.walk.record) {
        RecordOptimumFacets(engine, outcome.normal, outcome.h, settings.walk.record);
    }
    return outcome;
}

template <typename Real>
void RequireObjective(const std::vector<Real>& objective, std::size_t d) {
    bool zero = true;
    for (std::size_t i = 0; i < d && i < objective.size(); ++i) zero = zero && objective[i] == Real(0);
    if (zero) throw Error("the objective vector c is zero, so there is no ray to follow");
}

}  // namespace

SolveOutcome SolveOnRegion(EngineRegion& region, const std::vector<double>& objective, double rhs, SolveLimits& limits) {
    RequireObjective(objective, static_cast<std::size_t>(region.oracle.dimension()));
    const ExactResult exact = SolveCertified(region, objective, rhs, limits);
    return OutcomeOf(exact, rhs, region.oracle.calls());
}

SolveMethod SolveMethodNamed(const std::string& name) {
    if (name == "exact") return SolveMethod::kExact;
    if (name == "walk") return SolveMethod::kWalk;
    throw Error("unknown solve method '" + name + "': give 'exact' or 'walk'");
}

SolveOutcome SolveProblem(ProcessAg& engine, const Point& origin, const Point& objective, float rhs,
                          const SolveSettings& settings) {
    RequireObjective(objective.coordinates, static_cast<std::size_t>(engine.dimension));
    SolveLimits unlimited;
    SolveLimits& limits = settings.limits != nullptr ? *settings.limits : unlimited;
    if (settings.method == SolveMethod::kWalk) return SolveByWalk(engine, origin, objective, rhs, settings, limits);
    return SolveExact(engine, objective, rhs, settings, limits);
}

}  // namespace kelvani
