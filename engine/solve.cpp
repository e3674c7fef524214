#include "engine/solve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Dense>

#include "engine/certificates.h"
#include "engine/facet_search.h"
#include "engine/line_facet_refinement.h"
#include "engine/side_walks.h"
#include "engine/supporting_face.h"
#include "engine/weighted_cloud.h"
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

bool AllWeightsEqual(const std::vector<float>& weights) {
    return std::all_of(weights.begin(), weights.end(), [&](float w) { return w == weights.front(); });
}

// With all weights equal every weighted mean is the mean m, so the constraint is the half-space
// m . x >= b: bounded below only when c is a positive multiple of m, at x = b m / |m|^2.
SolveOutcome SolveSinglePoint(const ProcessAg& engine, const Point& objective, float rhs) {
    const int d = engine.dimension;
    std::vector<int> identity(static_cast<std::size_t>(engine.point_count));
    for (std::size_t i = 0; i < identity.size(); ++i) identity[i] = static_cast<int>(i);
    const std::vector<float> mean = engine.CurrentExtremePoint(identity);
    const std::vector<double> m = Widened(mean, static_cast<std::size_t>(d));
    const std::vector<double> c = Widened(objective.coordinates, static_cast<std::size_t>(d));

    SolveOutcome outcome;
    const double mm = DotDouble(m.data(), m.data(), d);
    if (mm == 0.0) {
        outcome.status = rhs > 0 ? kNoSolution : kUnlimited;
        outcome.certificate = rhs > 0 ? "the region is the origin alone" : "the region is the origin and b <= 0";
        return outcome;
    }
    const double cm = DotDouble(c.data(), m.data(), d);
    const double cc = DotDouble(c.data(), c.data(), d);
    // c is a positive multiple of m when its component orthogonal to m vanishes (to rounding).
    const double orthogonal_squared = std::max(0.0, cc - cm * cm / mm);
    if (!(cm > 0.0) || orthogonal_squared > 1e-10 * cc) {
        outcome.status = kUnlimited;
        outcome.certificate = "the region is one point and c is not a positive multiple of it";
        return outcome;
    }
    const float scale = rhs / static_cast<float>(mm);
    outcome.x.resize(static_cast<std::size_t>(d));
    for (std::size_t i = 0; i < outcome.x.size(); ++i) outcome.x[i] = mean[i] * scale;
    outcome.certificate = "the region is one point and c is a positive multiple of it";
    return outcome;
}

// Keeps, of all the facets the walks build, the few that can witness an unlimited problem: those
// with the largest ray parameters among front facets and the smallest among back facets.
class WitnessLog {
public:
    explicit WitnessLog(const Point& objective) : c_(Vector::CreateVector(objective)) {}

    void Observe(const Facet& facet) {
        const float uc = Dot(facet.normal, c_);
        if (!std::isfinite(uc) || uc == 0.0f) return;
        const float t = RayParameter(facet, c_);
        if (std::isnan(t)) return;
        if (uc < 0.0f) {
            Keep(front_, facet, t, [](float a, float b) { return a > b; });
        } else {
            Keep(back_, facet, t, [](float a, float b) { return a < b; });
        }
    }

    FacetObserver Observer() {
        return [this](const Facet& facet) { Observe(facet); };
    }

    std::list<Facet> Facets() const {
        std::list<Facet> facets;
        for (const auto& kept : front_) facets.push_back(kept.second);
        for (const auto& kept : back_) facets.push_back(kept.second);
        return facets;
    }

private:
    static constexpr std::size_t kKept = 4;
    using Kept = std::vector<std::pair<float, Facet>>;

    template <typename Better>
    static void Keep(Kept& kept, const Facet& facet, float t, Better better) {
        if (kept.size() == kKept && !better(t, kept.back().first)) return;
        auto place = std::find_if(kept.begin(), kept.end(), [&](const auto& entry) { return better(t, entry.first); });
        kept.insert(place, {t, facet});
        if (kept.size() > kKept) kept.pop_back();
    }

    Vector c_;
    Kept front_;
    Kept back_;
};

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

// The dimension of the affine hull of the data: the numerical rank of the centred points.
int AffineRank(const WeightedCloud& cloud) {
    const int d = cloud.dimension();
    Eigen::MatrixXd centred(cloud.size(), d);
    Eigen::VectorXd mean = Eigen::VectorXd::Zero(d);
    for (int j = 0; j < cloud.size(); ++j) mean += Eigen::Map<const Eigen::VectorXd>(cloud.point(j), d);
    mean /= cloud.size();
    for (int j = 0; j < cloud.size(); ++j) centred.row(j) = Eigen::Map<const Eigen::VectorXd>(cloud.point(j), d) - mean;
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(centred);
    qr.setThreshold(1e-6);
    return static_cast<int>(qr.rank());
}

// Perturbed copies to try before giving up; each costs a whole solve, so only failing solves pay.
constexpr int kPerturbedAttempts = 10;

// The cloud with every coordinate moved by a deterministic pseudo-random amount of up to 1e-3 of the
// cloud's radius, different for each attempt: enough to break ties for single-precision arithmetic.
ProcessAg Perturbed(const ProcessAg& engine, int attempt) {
    ProcessAg perturbed = engine;
    perturbed.facets.clear();
    const WeightedCloud cloud(engine);
    const double scale = 1e-3 * (cloud.radius() > 0.0 ? cloud.radius() : 1.0);
    std::uint64_t state = 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(attempt);
    for (Point& p : perturbed.data) {
        for (float& x : p.coordinates) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const double unit = static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0;
            x = static_cast<float>(x + scale * unit);
        }
    }
    return perturbed;
}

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

// Walks `engine` and certifies the outcome against `judged`, the cloud the answer must hold for, given
// point by point in the engine's order before the walk (the engine's own data when null). `moved_from`
// receives where the walk's sort moved each point from.
SolveOutcome SolveByWalks(ProcessAg& engine, const Point& origin, const Point& objective, float rhs,
                          const std::vector<Point>* judged, const WalkProgress& progress, std::vector<int>& moved_from) {
    WitnessLog witnesses(objective);
    WalkSettings main_settings;
    main_settings.progress = progress;
    const WalkResult walk =
        RunFacetSearch(engine, origin, objective, main_settings, witnesses.Observer(), &moved_from);
    int passes = walk.passes;

    const Certifier certifier(JudgedCloud(engine, judged, moved_from), objective, rhs);
    std::vector<std::string> failures;

    // The walk's own answer, reported with its own arithmetic when it certifies.
    if (walk.status == kOptimal && rhs > 0.0f) {
        std::vector<float> x = DecisionFromFacet(walk.facet, rhs);
        const Certificate optimal = certifier.Optimal(walk.facet, x);
        if (optimal) return Optimal(walk.facet, std::move(x), optimal, passes);
        failures.push_back(optimal.what);
        // The facet can still be right with its normal off: read off the data, the face it names
        // gives the normal and term exactly (a walk on a perturbed cloud, or a tied face).
        if (std::optional<SolveOutcome> optimum = CertifiedOptimum(certifier, walk.facet, rhs, passes, failures)) {
            return std::move(*optimum);
        }
    }
    if (walk.status == kUnlimited) {
        const Certificate unlimited = certifier.Unlimited(witnesses.Facets());
        if (unlimited) return Decided(kUnlimited, unlimited, passes);
        failures.push_back(unlimited.what);
    }

    // Otherwise find both ends of the line {t * c} and decide from them.
    SideWalk entry;
    SideWalk exit;
    {
        const RecordedFacetsAside aside(engine);
        entry = WalkToLineEnd(engine, certifier.region(), objective, LineEnd::kEntry, witnesses.Observer());
        exit = WalkToLineEnd(engine, certifier.region(), objective, LineEnd::kExit, witnesses.Observer());
    }
    passes += entry.passes + exit.passes;
    const std::vector<double> c = Widened(objective.coordinates, static_cast<std::size_t>(engine.dimension));
    for (SideWalk* end : {&entry, &exit}) {
        if (!end->facet) continue;
        if (std::optional<Facet> refined = RefineToLineFacet(engine, certifier.region(), *end->facet, c)) {
            end->facet = std::move(refined);
        }
    }

    // The facet that decides the optimum: where the ray enters for b > 0, where it leaves for b < 0.
    // For b = 0 the optimum is x = 0 exactly when the ray meets the region, that is when its exit
    // point lies beyond the origin.
    const std::optional<Facet>& deciding = rhs > 0.0f ? entry.facet : exit.facet;
    if (deciding) {
        if (std::optional<SolveOutcome> optimum = CertifiedOptimum(certifier, *deciding, rhs, passes, failures)) {
            engine.facets.push_back(optimum->facet);
            return std::move(*optimum);
        }
    }
    if (rhs > 0.0f && entry.facet && exit.facet) {
        for (const Facet& entry_form : DecidingForms(certifier, *entry.facet)) {
            for (const Facet& exit_form : DecidingForms(certifier, *exit.facet)) {
                const Certificate none = certifier.NoSolution(entry_form, exit_form);
                if (none) return Decided(kNoSolution, none, passes);
                failures.push_back(none.what);
            }
        }
    }
    std::list<Facet> candidates = witnesses.Facets();
    if (entry.facet) candidates.push_back(*entry.facet);
    if (exit.facet) candidates.push_back(*exit.facet);
    const Certificate unlimited = certifier.Unlimited(candidates);
    if (unlimited) return Decided(kUnlimited, unlimited, passes);
    failures.push_back(unlimited.what);

    std::string reasons;
    for (std::size_t i = 0; i < failures.size(); ++i) {
        const auto first = std::find(failures.begin(), failures.end(), failures[i]);
        if (first - failures.begin() == static_cast<std::ptrdiff_t>(i)) reasons += (reasons.empty() ? "" : "; ") + failures[i];
    }
    throw Error("the solve could not be certified (" + reasons + ")");
}

}  // namespace

SolveOutcome SolveProblem(ProcessAg& engine, const Point& origin, const Point& objective, float rhs,
                          const WalkProgress& progress) {
    const bool zero_objective = std::all_of(objective.coordinates.begin(), objective.coordinates.end(),
                                            [](float c) { return c == 0.0f; });
    if (zero_objective) throw Error("the objective vector c is zero, so there is no ray to follow");
    if (AllWeightsEqual(engine.weights)) return SolveSinglePoint(engine, objective, rhs);

    std::vector<int> moved_from;
    try {
        return SolveByWalks(engine, origin, objective, rhs, nullptr, progress, moved_from);
    } catch (const Error& failure) {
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
                SolveOutcome outcome =
                    SolveByWalks(perturbed, origin, objective, rhs, &engine.data, {}, moved_from);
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
