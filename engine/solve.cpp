#include "engine/solve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/certificates.h"
#include "engine/facet_search.h"
#include "engine/side_walks.h"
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

}  // namespace

SolveOutcome SolveProblem(ProcessAg& engine, const Point& origin, const Point& objective, float rhs) {
    if (AllWeightsEqual(engine.weights)) return SolveSinglePoint(engine, objective, rhs);

    WitnessLog witnesses(objective);
    WalkSettings main_settings;
    main_settings.record_time = true;
    const WalkResult walk = RunFacetSearch(engine, origin, objective, main_settings, witnesses.Observer());
    int passes = walk.passes;

    const Certifier certifier(WeightedCloud(engine), objective, rhs);
    std::vector<std::string> failures;

    // The walk's own answer, reported with its own arithmetic when it certifies.
    if (walk.status == kOptimal && rhs > 0.0f) {
        std::vector<float> x = DecisionFromFacet(walk.facet, rhs);
        const Certificate optimal = certifier.Optimal(walk.facet, x);
        if (optimal) return Optimal(walk.facet, std::move(x), optimal, passes);
        failures.push_back(optimal.what);
    }
    if (walk.status == kUnlimited) {
        const Certificate unlimited = certifier.Unlimited(witnesses.Facets());
        if (unlimited) return Decided(kUnlimited, unlimited, passes);
        failures.push_back(unlimited.what);
    }

    // Otherwise find both ends of the line {t * c} and decide from them.
    const SideWalk entry =
        WalkToLineEnd(engine, certifier.region(), objective, LineEnd::kEntry, witnesses.Observer());
    const SideWalk exit = WalkToLineEnd(engine, certifier.region(), objective, LineEnd::kExit, witnesses.Observer());
    passes += entry.passes + exit.passes;

    // The facet that decides the optimum: where the ray enters for b > 0, where it leaves for b < 0.
    const std::optional<Facet>& deciding = rhs < 0.0f ? exit.facet : entry.facet;
    if (deciding) {
        std::vector<float> x = rhs == 0.0f ? std::vector<float>(static_cast<std::size_t>(engine.dimension), 0.0f)
                                           : DecisionFromFacet(*deciding, rhs);
        const Certificate optimal = certifier.Optimal(*deciding, x);
        if (optimal) {
            engine.facets.push_back(*deciding);
            return Optimal(*deciding, std::move(x), optimal, passes);
        }
        failures.push_back(optimal.what);
    }
    if (rhs > 0.0f && entry.facet && exit.facet) {
        const Certificate none = certifier.NoSolution(*entry.facet, *exit.facet);
        if (none) return Decided(kNoSolution, none, passes);
        failures.push_back(none.what);
    }
    std::list<Facet> candidates = witnesses.Facets();
    if (entry.facet) candidates.push_back(*entry.facet);
    if (exit.facet) candidates.push_back(*exit.facet);
    const Certificate unlimited = certifier.Unlimited(candidates);
    if (unlimited) return Decided(kUnlimited, unlimited, passes);
    failures.push_back(unlimited.what);

    std::string reasons;
    for (const std::string& failure : failures) reasons += (reasons.empty() ? "" : "; ") + failure;
    throw Error("the solve could not be certified (" + reasons + ")");
}

}  // namespace kelvani
