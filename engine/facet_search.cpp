#include "engine/facet_search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

#include "engine/candidates.h"
#include "geometry/static_order.h"
#include "kelvani/error.h"
#include "kelvani/permutation.h"
#include "kelvani/timing.h"

namespace kelvani {
namespace {

// What the walk carries from pass to pass.
struct WalkState {
    // Largest ray parameter accepted while standing on a facet that faces the origin; -infinity until
    // one is accepted. (Finite sentinels would make the outcome depend on the scale of c.)
    float t_high = -std::numeric_limits<float>::infinity();
    // Smallest non-negative ray parameter among rejected neighbours that face away; +infinity if none.
    float t_low = std::numeric_limits<float>::infinity();
    // The walk has stood on, or picked, a facet that faces the origin.
    bool crossed = false;
};

// The unit start normal: the start direction times the single-precision reciprocal of its length.
Vector UnitStartNormal(const Vector& direction) {
    float squares = 0.0f;
    for (float x : direction.coordinates) squares = squares + x * x;
    const float length = static_cast<float>(std::sqrt(static_cast<double>(squares)));
    const float scale = 1.0f / length;
    Vector normal = direction;
    for (float& x : normal.coordinates) x = x * scale;
    return normal;
}

// The smallest ratio of the rotation step's first pass for `face` turned towards `rotation`: the turn
// below 90 degrees that the step would take, if any.
std::optional<float> SmallestFirstPassRatio(const ProcessAg& engine, const kFace& face, const Vector& rotation) {
    std::optional<float> best;
    float t_min = 1000001.0f;
    for (const DataVector& c : engine.GetCriticalVectors(Facet(face))) {
        const float t = -Dot(face.normal, c) / Dot(c, rotation);
        if (t > 1e-7f && t < t_min) {
            t_min = t;
            best = t;
        }
    }
    return best;
}

Vector Negated(Vector v) {
    for (float& x : v.coordinates) x = -x;
    return v;
}

// Raises the vertex face to a facet with d - 1 rotation steps. With `orient`, each step turns towards
// whichever of r and -r reaches a critical vector by the smaller turn below 90 degrees.
kFace RaiseToFacet(const ProcessAg& engine, kFace face, bool orient) {
    for (int step = 1; step < engine.dimension; ++step) {
        Vector rotation = engine.FindRotDirection(face);
        if (orient) {
            const Vector reversed = Negated(rotation);
            const std::optional<float> forward_ratio = SmallestFirstPassRatio(engine, face, rotation);
            const std::optional<float> reversed_ratio = SmallestFirstPassRatio(engine, face, reversed);
            if (reversed_ratio && (!forward_ratio || *reversed_ratio < *forward_ratio)) rotation = reversed;
        }
        face = engine.RemoveOneDoF(face, rotation);
    }
    return face;
}

Facet WithMemberH(const ProcessAg& engine, kFace face) {
    Facet facet(std::move(face));
    Point extreme(engine.dimension);
    extreme.coordinates = engine.CurrentExtremePoint(facet.permutation);
    facet.CalculateAbsoluteMemberH(std::move(extreme));
    return facet;
}

enum class RayComparison { kSinglePrecision, kDoublePrecision };

// Applies the walk's rules to the candidates of one pass. Standing on a facet that faces the origin
// (h >= 0), a candidate that faces it too is picked when its ray parameter beats the best so far, and
// one that faces away may lower t_low; standing on a facet that faces away, a candidate facing away is
// picked when its ray parameter is smaller in magnitude than the current facet's (until the walk has
// crossed), and one facing the origin is picked unconditionally. Of equal candidates the first wins in
// the first rule and the last in the others.
class PassJudge {
public:
    PassJudge(const Facet& current, const Vector& c, WalkState& state, RayComparison comparison)
        : c_(c), state_(&state), exact_(comparison == RayComparison::kDoublePrecision),
          facing_origin_(current.member_h >= 0.0f) {
        const double t_current = exact_ ? RayParameterDouble(current, c) : RayParameter(current, c);
        best_ = exact_ ? t_current : state.t_high;
        magnitude_bound_ = std::fabs(t_current);
    }

    void Judge(const Facet& candidate) {
        const float t = RayParameter(candidate, c_);
        const double key = exact_ ? RayParameterDouble(candidate, c_) : t;
        if (facing_origin_) {
            if (candidate.member_h < 0.0f) {
                if (t < state_->t_low && t >= 0.0f) state_->t_low = t;
            } else if (key > best_) {
                best_ = key;
                state_->t_high = std::max(state_->t_high, t);
                Pick(candidate);
            }
        } else if (candidate.member_h < 0.0f) {
            if (!state_->crossed && std::fabs(key) < magnitude_bound_) Pick(candidate);
        } else {
            state_->crossed = true;
            Pick(candidate);
        }
    }

    bool Stalled() const { return !pick_; }
    Facet TakePick() { return std::move(*pick_); }

private:
    void Pick(const Facet& candidate) { pick_ = candidate; }

    Vector c_;
    WalkState* state_;
    bool exact_;
    bool facing_origin_;
    double best_;
    double magnitude_bound_;
    std::optional<Facet> pick_;
};

// More passes than any sound walk needs: each pass moves to a facet with a strictly better ray
// parameter, so a walk this long is cycling on rounding noise.
long long PassBound(const ProcessAg& engine) {
    return 10000LL + 20LL * engine.point_count * engine.dimension;
}

}  // namespace

float RayParameter(const Facet& facet, const Vector& c) { return -facet.member_h / Dot(facet.normal, c); }

double RayParameterDouble(const Facet& facet, const Vector& c) {
    const int m = std::min(facet.normal.dimension, c.dimension);
    double denominator = 0.0;
    for (int i = 0; i < m; ++i) {
        denominator += static_cast<double>(facet.normal.coordinates[static_cast<std::size_t>(i)]) *
                       static_cast<double>(c.coordinates[static_cast<std::size_t>(i)]);
    }
    return -static_cast<double>(facet.member_h) / denominator;
}

WalkResult RunFacetSearch(ProcessAg& engine, const Point& p1, const Point& p2, const WalkSettings& settings,
                          const FacetObserver& observe, std::vector<int>* moved_from) {
    const int d = engine.dimension;
    const Vector c = Vector::CreateVector(p2);

    // Start-up: order the data along p1 - p2 and raise the vertex of that order to a facet.
    Vector direction(d);
    for (int i = 0; i < d; ++i) {
        const auto at = static_cast<std::size_t>(i);
        direction.coordinates[at] = p1.coordinates[at] - p2.coordinates[at];
    }
    std::vector<int> sorted_from = SortAlong(engine.data, direction);
    if (settings.progress.sorted) settings.progress.sorted(direction);
    if (moved_from) *moved_from = std::move(sorted_from);

    kFace vertex;
    vertex.dimension = d;
    vertex.k = 0;
    vertex.normal = UnitStartNormal(direction);
    vertex.permutation.resize(static_cast<std::size_t>(engine.point_count));
    std::iota(vertex.permutation.begin(), vertex.permutation.end(), 0);

    Facet current = WithMemberH(engine, RaiseToFacet(engine, vertex, false));
    if (settings.orient_start_up && Dot(current.normal, c) >= 0.0f) {
        current = WithMemberH(engine, RaiseToFacet(engine, vertex, true));
    }
    engine.facets.push_back(current);
    if (settings.progress.start_facet_reached) settings.progress.start_facet_reached();
    if (observe) observe(current);

    WalkState state;
    const float t0 = RayParameter(current, c);
    if (current.member_h >= 0.0f) {
        state.crossed = true;
        state.t_high = t0;
    } else if (t0 >= 0.0f) {
        state.t_low = t0;
    }

    WalkResult result;
    const long long pass_bound = PassBound(engine);
    for (;;) {
        if (result.passes >= pass_bound) {
            throw Error("the facet walk did not finish within " + std::to_string(pass_bound) +
                        " passes (the data are too degenerate for single precision)");
        }
        ++result.passes;

        Facet pick = current;
        bool stalled = true;

        if (!current.block_starts.empty()) {
            PassJudge judge(current, c, state, RayComparison::kSinglePrecision);
            ForEachCandidate(engine, current, SplitBlockVectors::kIncluded, [&](const Facet& candidate) {
                if (observe) observe(candidate);
                judge.Judge(candidate);
            });

            // A stall can be false: rounding lets the critical vectors inside the split block stop the
            // turn at the facet itself, so the true neighbour across that ridge is never built, and
            // neighbours whose single-precision ray parameters tie hide their order. Build the
            // neighbours once more without those vectors and compare ray parameters in double.
            if (judge.Stalled()) {
                judge = PassJudge(current, c, state, RayComparison::kDoublePrecision);
                ForEachCandidate(engine, current, SplitBlockVectors::kExcluded, [&](const Facet& candidate) {
                    if (observe) observe(candidate);
                    judge.Judge(candidate);
                });
            }
            if (!judge.Stalled()) {
                pick = judge.TakePick();
                stalled = false;
            }
        }

        if (state.t_high > state.t_low) {
            result.status = 1;
            break;
        }
        current = std::move(pick);
        engine.facets.push_back(current);
        if (stalled) break;
    }

    // A walk that reached a facet facing the origin only through an unconditional pick has never set
    // t_high; the facet it stands on gives it.
    if (result.status == 0 && current.member_h >= 0.0f) {
        const float t = RayParameter(current, c);
        if (t > state.t_high) {
            state.t_high = t;
            if (state.t_high > state.t_low) result.status = 1;
        }
    }
    if (result.status != 1 && state.t_high < 0.0f) result.status = 2;

    result.facet = std::move(current);
    return result;
}

}  // namespace kelvani

Facet ProcessAg::FindIntersectedFacet(Point p1, Point p2, int& status) {
    // The exported search keeps its process-wide effects: the static direction and the timing list.
    kelvani::WalkSettings settings;
    settings.progress.sorted = [](const Vector& direction) { stat_direction = direction; };
    settings.progress.start_facet_reached = RecordTime;
    kelvani::WalkResult result = kelvani::RunFacetSearch(*this, p1, p2, settings, nullptr);
    if (result.status != 0) status = result.status;
    return std::move(result.facet);
}
