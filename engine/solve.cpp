#include "engine/solve.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <exception>
#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <tbb/parallel_invoke.h>
#include <tbb/task_arena.h>

#include "engine/candidates.h"
#include "engine/certificates.h"
#include "engine/facet_search.h"
#include "engine/line_entry_normal.h"
#include "engine/line_through_region.h"
#include "engine/nearest_region_point.h"
#include "engine/line_facet_refinement.h"
#include "engine/perturbation.h"
#include "engine/rounded_facet.h"
#include "engine/side_walks.h"
#include "engine/single_point.h"
#include "engine/supporting_face.h"
#include "engine/walk_cloud.h"
#include "engine/weighted_cloud.h"
#include "engine/witness_log.h"
#include "kelvani/error.h"

namespace kelvani {
namespace {

// x = -(b / h) u from a facet with unit normal u and term h: q = b / h once, then x_i = (-u_i) * q.
std::vector<float> DecisionFromFacet(const Facet& facet, float rhs) {
    const float q = rhs / facet.member_h;
    std::vector<float> x(facet.normal.coordinates.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = (-facet.normal.coordinates[i]) * q;
    return x;
}

SolveOutcome Optimal(const Facet& facet, std::vector<float> x, const Certificate& certificate, int passes) {
    SolveOutcome outcome;
    outcome.status = kOptimal;
    outcome.facet = facet;
    outcome.x = std::move(x);
    outcome.passes = passes;
    outcome.certificate = certificate.what;
    return outcome;
}

SolveOutcome Decided(int status, const Certificate& certificate, int passes) {
    SolveOutcome outcome;
    outcome.status = status;
    outcome.passes = passes;
    outcome.certificate = certificate.what;
    return outcome;
}

// Holds the facets the engine has recorded aside while copies of it are made for other walks, so that
// the copies do not carry (and copy) every facet the main walk stood on; puts them back afterwards.
class RecordedFacetsAside {
public:
    explicit RecordedFacetsAside(ProcessAg& engine) : engine_(engine) { kept_.splice(kept_.end(), engine_.facets); }
    ~RecordedFacetsAside() { engine_.facets.splice(engine_.facets.begin(), kept_); }
    RecordedFacetsAside(const RecordedFacetsAside&) = delete;
    RecordedFacetsAside& operator=(const RecordedFacetsAside&) = delete;

private:
    ProcessAg& engine_;
    std::list<Facet> kept_;
};

// The cloud the certificates judge, in the order of the engine's data after its walk sorted them.
WeightedCloud JudgedCloud(const ProcessAg& engine, const std::vector<Point>* judged, const std::vector<int>& moved_from) {
    if (!judged) return WeightedCloud(engine);
    std::vector<Point> points;
    points.reserve(moved_from.size());
    for (int index : moved_from) points.push_back((*judged)[static_cast<std::size_t>(index)]);
    return WeightedCloud(engine.dimension, points, engine.weights);
}

// Perturbed copies to try before giving up; each costs a whole solve, so only failing solves pay.
constexpr int kPerturbedAttempts = 10;

// Projections of the judged data closer than this, relative to the cloud's radius, count as tied.
constexpr double kTieTolerance = 1e-5;

// The facet as the walk left it, then the face that its normal supports read off the judged data (the
// walk's own blocks can miss points that tie along the normal).
std::vector<Facet> DecidingForms(const Certifier& certifier, const Facet& facet) {
    std::vector<Facet> forms{facet, SupportingFace(certifier.region(), facet.normal.coordinates, kTieTolerance)};
    if (std::optional<Facet> snapped = SupportingFaceOfBlocks(certifier.region(), facet, kTieTolerance)) {
        forms.push_back(std::move(*snapped));
    }
    return forms;
}

// The optimum at `facet` (x = 0 when b = 0), if the certificate holds for one of its forms.
std::optional<SolveOutcome> CertifiedOptimum(const Certifier& certifier, const Facet& facet, float rhs, int passes,
                                             std::vector<std::string>& failures) {
    for (const Facet& form : DecidingForms(certifier, facet)) {
        std::vector<float> x = rhs == 0.0f ? std::vector<float>(form.normal.coordinates.size(), 0.0f)
                                           : DecisionFromFacet(form, rhs);
        const Certificate optimal = certifier.Optimal(form, x);
        if (optimal) return Optimal(form, std::move(x), optimal, passes);
        failures.push_back(optimal.what);
    }
    return std::nullopt;
}

// Facets found on tied data can fail to name the faces that hold the line's ends. Points of the region
// alone decide then, in the order of the outcomes' certificates: the region's point nearest to the
// origin is the origin itself (no solution for b > 0) or a direction y with min over D of a . y > 0 (a
// witness when c . y < 0); the line along c misses the region (a witness beside it); or the line's
// deciding end, located by membership, gives normals whose supported faces hold it (the optimum), and
// when that end lies behind the origin the exit's outward normal u gives the witness y = -u.
std::optional<SolveOutcome> DecideFromRegionPoints(const Certifier& certifier, const Point& objective, float rhs,
                                                   int passes, std::vector<std::string>& failures) {
    const WeightedCloud& region = certifier.region();
    const int d = region.dimension();
    const NearestRegionPoint nearest = NearestPointOfRegion(region, std::vector<double>(static_cast<std::size_t>(d), 0.0));
    if (rhs > 0.0f) {
        const Certificate inside = certifier.OriginInRegion(nearest);
        if (inside) return Decided(kNoSolution, inside, passes);
        failures.push_back(inside.what);
    }
    const Certificate away = certifier.UnlimitedWitness(nearest.point);
    if (away) return Decided(kUnlimited, away, passes);

    const std::vector<double> c = Widened(objective.coordinates, static_cast<std::size_t>(d));
    const LineMeeting line = MeetLine(region, c);
    if (!line.t_inside) {
        const Certificate beside = certifier.LineMisses(line.apart);
        if (beside) return Decided(kUnlimited, beside, passes);
        failures.push_back(beside.what);
        return std::nullopt;
    }
    const LineEnd deciding = rhs > 0.0f ? LineEnd::kEntry : LineEnd::kExit;
    for (const std::vector<float>& normal : NormalsAtLineEnd(region, c, deciding, *line.t_inside)) {
        const Facet face = SupportingFace(region, normal, kTieTolerance);
        if (std::optional<SolveOutcome> optimum = CertifiedOptimum(certifier, face, rhs, passes, failures)) return optimum;
    }
    for (const std::vector<float>& normal : NormalsAtLineEnd(region, c, LineEnd::kExit, *line.t_inside)) {
        std::vector<double> y(static_cast<std::size_t>(d));
        for (int i = 0; i < d; ++i) y[static_cast<std::size_t>(i)] = -static_cast<double>(normal[static_cast<std::size_t>(i)]);
        const Certificate behind = certifier.UnlimitedWitness(y);
        if (behind) return Decided(kUnlimited, behind, passes);
    }
    return std::nullopt;
}

// The outcome of a walk from the origin: its facet's optimum when it reports one (first with the walk's
// own arithmetic, which keeps its bytes, then the facet's other forms), or unlimited when a witness
// among the facets seen so far proves it.
std::optional<SolveOutcome> CertifiedWalk(const Certifier& certifier, const WalkResult& walk, float rhs, int passes,
                                          const WitnessLog& witnesses, std::vector<std::string>& failures) {
    if (walk.status == kOptimal && rhs > 0.0f) {
        std::vector<float> x = DecisionFromFacet(walk.facet, rhs);
        const Certificate optimal = certifier.Optimal(walk.facet, x);
        if (optimal) return Optimal(walk.facet, std::move(x), optimal, passes);
        failures.push_back(optimal.what);
        // The facet can still be right with its normal off: read off the data, the face it names
        // gives the normal and term exactly (a walk on a perturbed cloud, or a tied face).
        if (std::optional<SolveOutcome> optimum = CertifiedOptimum(certifier, walk.facet, rhs, passes, failures)) {
            return optimum;
        }
    }
    if (walk.status == kUnlimited) {
        const Certificate unlimited = certifier.Unlimited(witnesses.Facets());
        if (unlimited) return Decided(kUnlimited, unlimited, passes);
        failures.push_back(unlimited.what);
    }
    return std::nullopt;
}

// The side walk to one end of the line {t * c} and the refinement of the facet it stops on. The two
// ends are walked side by side, so each keeps its own witnesses and errors for the caller to take in
// the order of a walk one after the other.
struct LineEndWalk {
    LineEndWalk(LineEnd end, const Point& objective) : end(end), objective(objective), witnesses(objective) {}

    template <typename S>
    void Run(const ProcessAg& engine, const WalkCloud<float>& cloud, const WeightedCloud& region,
             const std::vector<double>& c) {
        try {
            side = WalkToLineEnd<S>(engine, region, objective, end, witnesses);
        } catch (const Error&) {
            walk_error = std::current_exception();
            return;
        }
        if (!side.facet) return;
        try {
            if (std::optional<Facet> refined = RefineToLineFacet(cloud, region, *side.facet, c)) {
                side.facet = std::move(refined);
            }
        } catch (const Error&) {
            refinement_error = std::current_exception();
        }
    }

    LineEnd end;
    const Point& objective;
    WitnessLog witnesses;
    SideWalk side;
    std::exception_ptr walk_error;
    std::exception_ptr refinement_error;
};

// Finds both ends of the line {t * c} by side walks in precision S and decides from them. A certified
// optimum's facet is recorded in engine.facets.
template <typename S>
std::optional<SolveOutcome> CertifiedLineEnds(ProcessAg& engine, const Certifier& certifier, const Point& objective,
                                              float rhs, int& passes, WitnessLog& witnesses,
                                              std::vector<std::string>& failures) {
    const std::vector<double> c = Widened(objective.coordinates, static_cast<std::size_t>(engine.dimension));
    LineEndWalk entry(LineEnd::kEntry, objective);
    LineEndWalk exit(LineEnd::kExit, objective);
    {
        const RecordedFacetsAside aside(engine);
        // Both refinements search the engine's data: one cloud, so one set of search arrays per thread.
        const WalkCloud<float> cloud(engine);
        tbb::parallel_invoke([&] { entry.Run<S>(engine, cloud, certifier.region(), c); },
                             [&] { exit.Run<S>(engine, cloud, certifier.region(), c); });
    }
    // What the two ends give, as if walked one after the other: the entry walk, the exit walk, then
    // the refinements; the first of them that failed decides the error.
    witnesses.Merge(entry.witnesses);
    if (entry.walk_error) std::rethrow_exception(entry.walk_error);
    witnesses.Merge(exit.witnesses);
    if (exit.walk_error) std::rethrow_exception(exit.walk_error);
    passes += entry.side.passes + exit.side.passes;
    if (entry.refinement_error) std::rethrow_exception(entry.refinement_error);
    if (exit.refinement_error) std::rethrow_exception(exit.refinement_error);

    // The facet that decides the optimum: where the ray enters for b > 0, where it leaves for b < 0.
    // For b = 0 the optimum is x = 0 exactly when the ray meets the region, that is when its exit
    // point lies beyond the origin.
    const std::optional<Facet>& deciding = rhs > 0.0f ? entry.side.facet : exit.side.facet;
    if (deciding) {
        if (std::optional<SolveOutcome> optimum = CertifiedOptimum(certifier, *deciding, rhs, passes, failures)) {
            engine.facets.push_back(optimum->facet);
            return optimum;
        }
    }
    if (rhs > 0.0f && entry.side.facet && exit.side.facet) {
        for (const Facet& entry_form : DecidingForms(certifier, *entry.side.facet)) {
            for (const Facet& exit_form : DecidingForms(certifier, *exit.side.facet)) {
                const Certificate none = certifier.NoSolution(entry_form, exit_form);
                if (none) return Decided(kNoSolution, none, passes);
                failures.push_back(none.what);
            }
        }
    }
    std::list<Facet> candidates = witnesses.Facets();
    if (entry.side.facet) candidates.push_back(*entry.side.facet);
    if (exit.side.facet) candidates.push_back(*exit.side.facet);
    const Certificate unlimited = certifier.Unlimited(candidates);
    if (unlimited) return Decided(kUnlimited, unlimited, passes);
    failures.push_back(unlimited.what);
    return std::nullopt;
}

// The walk from the origin in double precision, on the engine's data as the single-precision walk
// left them, with its facets rounded to single precision for the certificates. When the support
// function gives no start near the end, it starts from the facet that the single-precision walk stopped
// on: that walk has usually come most of the way.
WalkResult WalkInDouble(const ProcessAg& engine, const Point& origin, const Point& objective,
                        const std::optional<WalkResult>& single, const FacetObserverOf<double>& observe) {
    std::optional<std::vector<double>> start;
    if (single) {
        const std::vector<float>& u = single->facet.normal.coordinates;
        const bool usable = u.size() == static_cast<std::size_t>(engine.dimension) &&
                            std::all_of(u.begin(), u.end(), [](float x) { return std::isfinite(x); }) &&
                            std::any_of(u.begin(), u.end(), [](float x) { return x != 0.0f; });
        if (usable) start.emplace(u.begin(), u.end());
    }
    WalkResultOf<double> walk = RunFacetSearchInDouble(WalkCloud<double>(engine), origin, objective, {}, observe,
                                                       start ? &*start : nullptr);
    WalkResult rounded;
    rounded.facet = RoundedOnData(engine, walk.facet);
    rounded.status = walk.status;
    rounded.passes = walk.passes;
    return rounded;
}

// The walk in double precision from the origin, run when its turn may come: its own witnesses and
// error are kept for the caller to take in at that turn. A walk run ahead that is no longer needed is
// abandoned at its next facet (a long walk can take far longer than what made it unneeded).
class DoubleWalkAhead {
public:
    explicit DoubleWalkAhead(const Point& objective) : witnesses(objective) {}

    void Run(const ProcessAg& engine, const Point& origin, const Point& objective,
             const std::optional<WalkResult>& single) {
        struct Abandoned {};
        // Only the facets the log keeps are rounded in full, with their permutations.
        const FacetObserverOf<double> observe = [this](const DoubleFacet& facet) {
            if (abandoned_.load(std::memory_order_relaxed)) throw Abandoned{};
            if (witnesses.Keeps(RoundedNormal(facet.normal), static_cast<float>(facet.member_h))) {
                witnesses.Observe(Rounded(facet));
            }
        };
        try {
            walk = WalkInDouble(engine, origin, objective, single, observe);
        } catch (const Error&) {
            error = std::current_exception();
        } catch (const Abandoned&) {
            // Nothing to keep: the caller no longer reads this walk.
        }
    }

    void Abandon() { abandoned_.store(true, std::memory_order_relaxed); }

    WitnessLog witnesses;
    std::optional<WalkResult> walk;
    std::exception_ptr error;

private:
    std::atomic<bool> abandoned_{false};
};

// The optimum at the facet where the line {t * c} enters (b > 0) or leaves (b <= 0) the region, as the
// support function names its normal, with the face read off the data along that normal: no walk at
// all, for clouds whose ties lead every walk astray.
std::optional<SolveOutcome> CertifiedSupportNamedFacet(ProcessAg& engine, const Certifier& certifier,
                                                       const Point& objective, float rhs, int passes,
                                                       std::vector<std::string>& failures) {
    const int d = engine.dimension;
    const bool exit = !(rhs > 0.0f);
    // The exit of the line through D is where it enters -D, whose facet normals are D's negated.
    const WalkCloud<double> cloud = exit ? WalkCloud<double>(engine, -1.0, 0.0, {}) : WalkCloud<double>(engine);
    const std::optional<std::vector<double>> w =
        LineEntryNormal(cloud, Widened(objective.coordinates, static_cast<std::size_t>(d)));
    if (!w) return std::nullopt;
    double squares = 0.0;
    for (double x : *w) squares += x * x;
    const double scale = (exit ? -1.0 : 1.0) / std::sqrt(squares);
    std::vector<float> normal(static_cast<std::size_t>(d));
    for (int j = 0; j < d; ++j) normal[static_cast<std::size_t>(j)] = static_cast<float>(scale * (*w)[static_cast<std::size_t>(j)]);
    const Facet facet = SupportingFace(certifier.region(), normal, kTieTolerance);
    std::optional<SolveOutcome> optimum = CertifiedOptimum(certifier, facet, rhs, passes, failures);
    if (optimum) engine.facets.push_back(optimum->facet);
    return optimum;
}

// Walks `engine` and certifies the outcome against `judged`, the cloud the answer must hold for, given
// point by point in the engine's order before the walk (the engine's own data when null). `moved_from`
// receives where the walk's sort moved each point from, `passes` the passes walked so far. What single
// precision cannot certify, the same walks in double precision decide.
SolveOutcome SolveByWalks(ProcessAg& engine, const Point& origin, const Point& objective, float rhs,
                          const std::vector<Point>* judged, const WalkSettings& main_settings,
                          std::vector<int>& moved_from, int& passes) {
    WitnessLog witnesses(objective);
    std::vector<std::string> failures;
    // A walk that throws (no rotation at start-up, or the pass bound reached) leaves the others to decide.
    const auto attempt = [&failures](const auto& certify) -> std::optional<SolveOutcome> {
        try {
            return certify();
        } catch (const Error& failure) {
            failures.push_back(failure.what());
            return std::nullopt;
        }
    };

    std::optional<WalkResult> walk;
    try {
        walk = RunFacetSearch(engine, origin, objective, main_settings, witnesses.Observer(), &moved_from);
    } catch (const Error& failure) {
        failures.push_back(failure.what());
    }
    passes = walk ? walk->passes : 0;
    const Certifier certifier(JudgedCloud(engine, judged, moved_from), objective, rhs);

    // The walk's own answer, reported with its own arithmetic when it certifies; otherwise both ends of
    // the line {t * c}.
    if (walk) {
        if (std::optional<SolveOutcome> outcome = CertifiedWalk(certifier, *walk, rhs, passes, witnesses, failures)) {
            // A recording walk has just recorded the facet it ended on.
            if (!main_settings.record_facets && outcome->status == kOptimal) engine.facets.push_back(outcome->facet);
            return std::move(*outcome);
        }
    }
    // The double-precision walk decides next when the side walks cannot certify. It needs nothing
    // they find, so on large clouds it runs beside them; it reads only the engine's data, while the
    // side walks set the engine's recorded facets aside. Its witnesses and error are taken in after
    // theirs, as in a solve that walks one after the other.
    DoubleWalkAhead in_double(objective);
    const auto walk_in_double = [&] { in_double.Run(engine, origin, objective, walk); };
    std::optional<SolveOutcome> from_line_ends;
    const auto walk_line_ends = [&] {
        from_line_ends = attempt([&] {
            return CertifiedLineEnds<float>(engine, certifier, objective, rhs, passes, witnesses, failures);
        });
        if (from_line_ends) in_double.Abandon();
    };
    if (engine.point_count >= kParallelCandidatePoints && tbb::this_task_arena::max_concurrency() > 1) {
        tbb::parallel_invoke(walk_line_ends, walk_in_double);
    } else {
        walk_line_ends();
        if (!from_line_ends) walk_in_double();
    }
    if (from_line_ends) return std::move(*from_line_ends);

    // Single precision cannot certify: long walks drift and near-parallel neighbours tie. The same walks
    // in double precision, whose facets' normals come from their defining vectors, decide instead; the
    // face that the support function names at the deciding end of the line comes before the side walks,
    // being cheap, and decides where exact ties in the data lead the walks astray.
    std::optional<SolveOutcome> exact = attempt([&]() -> std::optional<SolveOutcome> {
        witnesses.Merge(in_double.witnesses);
        if (in_double.error) std::rethrow_exception(in_double.error);
        passes += in_double.walk->passes;
        std::optional<SolveOutcome> certified =
            CertifiedWalk(certifier, *in_double.walk, rhs, passes, witnesses, failures);
        if (certified && certified->status == kOptimal) engine.facets.push_back(certified->facet);
        return certified;
    });
    const char* found_by = " (found by the double-precision walk)";
    if (!exact) {
        exact = attempt([&] { return CertifiedSupportNamedFacet(engine, certifier, objective, rhs, passes, failures); });
        found_by = " (found from the support function in double precision)";
    }
    if (!exact) {
        exact = attempt([&] {
            return CertifiedLineEnds<double>(engine, certifier, objective, rhs, passes, witnesses, failures);
        });
        found_by = " (found by the double-precision walk)";
    }
    if (exact) {
        exact->certificate += found_by;
        return std::move(*exact);
    }

    std::string reasons;
    for (std::size_t i = 0; i < failures.size(); ++i) {
        const auto first = std::find(failures.begin(), failures.end(), failures[i]);
        if (first - failures.begin() == static_cast<std::ptrdiff_t>(i)) reasons += (reasons.empty() ? "" : "; ") + failures[i];
    }
    throw Error("the solve could not be certified (" + reasons + ")");
}

}  // namespace

SolveOutcome SolveProblem(ProcessAg& engine, const Point& origin, const Point& objective, float rhs,
                          const WalkSettings& main_walk) {
    const bool zero_objective = std::all_of(objective.coordinates.begin(), objective.coordinates.end(),
                                            [](float c) { return c == 0.0f; });
    if (zero_objective) throw Error("the objective vector c is zero, so there is no ray to follow");
    if (AllWeightsEqual(engine.weights)) return SolveSinglePoint(engine, objective, rhs);

    std::vector<int> moved_from;
    int passes = 0;
    try {
        return SolveByWalks(engine, origin, objective, rhs, nullptr, main_walk, moved_from, passes);
    } catch (const Error& failure) {
        // No walk's facets certify: decide from points of the region alone.
        const Certifier certifier(WeightedCloud(engine), objective, rhs);
        std::vector<std::string> reasons;
        if (std::optional<SolveOutcome> decided = DecideFromRegionPoints(certifier, objective, rhs, passes, reasons)) {
            if (decided->status == kOptimal) engine.facets.push_back(decided->facet);
            return std::move(*decided);
        }
        const int rank = AffineRank(WeightedCloud(engine));
        if (rank < engine.dimension) {
            throw Error("the data points span only " + std::to_string(rank) + " of the " +
                        std::to_string(engine.dimension) +
                        " dimensions, so the region has no facets to walk; give points that span the space");
        }
        // Ties in the data (integer or axis-aligned clouds) leave the walk on degenerate faces. A small
        // perturbation breaks the ties; its answer is certified on the unperturbed cloud, so it is
        // reported only if it holds there.
        for (int attempt = 1; attempt <= kPerturbedAttempts; ++attempt) {
            ProcessAg perturbed = [&] {
                const RecordedFacetsAside aside(engine);
                return Perturbed(engine, attempt);
            }();
            try {
                // The copy's own facets are never read: only the outcome is carried back.
                WalkSettings unrecorded;
                unrecorded.record_facets = false;
                SolveOutcome outcome =
                    SolveByWalks(perturbed, origin, objective, rhs, &engine.data, unrecorded, moved_from, passes);
                for (int& index : outcome.facet.permutation) {
                    index = moved_from[static_cast<std::size_t>(index)];
                }
                if (outcome.status == kOptimal) engine.facets.push_back(outcome.facet);
                outcome.certificate += " (found on a slightly perturbed copy of the cloud)";
                return outcome;
            } catch (const Error&) {
                // The next perturbation may do; the first failure is the one reported.
            }
        }
        throw;
    }
}

}  // namespace kelvani
