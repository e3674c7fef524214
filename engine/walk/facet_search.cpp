// The walk: the data sorted along p1 - p2, the vertex of that order raised to a start facet by d - 1
// rotation steps, then pass after pass judged by which side of the origin each candidate faces and by
// its ray parameter, until no candidate is picked or t_high passes t_low. A pass that picks nothing is
// built again without the split block's vectors and compared in double.

#include "engine/walk/facet_search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

#include "engine/walk/candidates.h"
#include "engine/walk/face_layout.h"
#include "engine/walk/face_operations.h"
#include "engine/walk/rotation_step.h"
#include "geometry/dot.h"
#include "geometry/static_order.h"
#include "kelvani/legacy/error.h"

namespace kelvani {
namespace {

// u . c over the components both have: the sign says whether the facet faces the origin's ray.
template <typename S>
S RayParameterDenominator(const VectorOf<S>& normal, const VectorOf<S>& c) {
    return DotN(normal.coordinates.data(), c.coordinates.data(), std::min(normal.dimension, c.dimension));
}

// What the walk carries from pass to pass.
template <typename S>
struct WalkState {
    // Largest ray parameter accepted while standing on a facet that faces the origin; -infinity until
    // one is accepted. (Finite sentinels would make the outcome depend on the scale of c.)
    S t_high = -std::numeric_limits<S>::infinity();
    // Smallest non-negative ray parameter among rejected neighbours that face away; +infinity if none.
    S t_low = std::numeric_limits<S>::infinity();
    // The walk has stood on, or picked, a facet that faces the origin.
    bool crossed = false;
};

// The unit start normal: the start direction times the reciprocal of its length.
template <typename S>
VectorOf<S> UnitStartNormal(const VectorOf<S>& direction) {
    S squares = S(0);
    for (S x : direction.coordinates) squares = squares + x * x;
    const S length = static_cast<S>(std::sqrt(static_cast<double>(squares)));
    const S scale = S(1) / length;
    VectorOf<S> normal = direction;
    for (S& x : normal.coordinates) x = x * scale;
    return normal;
}

// Raises the vertex face to a facet with d - 1 rotation steps.
template <typename S>
FaceOf<S> RaiseToFacet(const WalkCloud<S>& cloud, FaceOf<S> face) {
    for (int step = 1; step < cloud.dimension(); ++step) {
        face = RemoveOneDoF(cloud, std::move(face), RotationDirection(cloud, face));
    }
    return face;
}

enum class RayComparison { kOwnPrecision, kDoublePrecision };

// Applies the walk's rules to the candidates of one pass. Standing on a facet that faces the origin
// (h >= 0), a candidate that faces it too is picked when its ray parameter beats the best so far, and
// one that faces away may lower t_low; standing on a facet that faces away, a candidate facing away is
// picked when its ray parameter is smaller in magnitude than the current facet's (until the walk has
// crossed), and one facing the origin is picked unconditionally. Of equal candidates the first wins in
// the first rule and the last in the others.
template <typename S>
class PassJudge {
public:
    PassJudge(const FacetOf<S>& current, const VectorOf<S>& c, WalkState<S>& state, RayComparison comparison)
        : c_(&c), state_(&state), exact_(comparison == RayComparison::kDoublePrecision),
          facing_origin_(current.member_h >= S(0)) {
        const double t_current = exact_ ? RayParameterDouble(current, c) : RayParameter<S>(current, c);
        best_ = exact_ ? t_current : state.t_high;
        magnitude_bound_ = std::fabs(t_current);
    }

    // Judges the candidate; a pick is taken from it.
    void Judge(FacetOf<S>& candidate) {
        const S t = RayParameter<S>(candidate, *c_);
        const double key = exact_ ? RayParameterDouble(candidate, *c_) : t;
        if (facing_origin_) {
            if (candidate.member_h < S(0)) {
                if (t < state_->t_low && t >= S(0)) state_->t_low = t;
            } else if (key > best_) {
                best_ = key;
                state_->t_high = std::max(state_->t_high, t);
                pick_ = std::move(candidate);
            }
        } else if (candidate.member_h < S(0)) {
            if (!state_->crossed && std::fabs(key) < magnitude_bound_) pick_ = std::move(candidate);
        } else {
            state_->crossed = true;
            pick_ = std::move(candidate);
        }
    }

    std::optional<FacetOf<S>> TakePick() { return std::move(pick_); }

private:
    const VectorOf<S>* c_;
    WalkState<S>* state_;
    bool exact_;
    bool facing_origin_;
    double best_;
    double magnitude_bound_;
    std::optional<FacetOf<S>> pick_;
};

// More passes than any sound walk needs: each pass moves to a facet with a strictly better ray
// parameter, so a walk this long is cycling on rounding noise.
long long PassBound(const ProcessAg& engine) {
    return 10000LL + 20LL * engine.point_count * engine.dimension;
}

template <typename S>
const char* PrecisionName();
template <>
const char* PrecisionName<float>() {
    return "single precision";
}

// The candidates of one pass, judged; the pick, if any. The critical vectors inside the block that a
// ridge split are orthogonal to the facet's normal, so their turn is zero: they stop the rotation at
// the facet itself. In single precision rounding can give them a small positive ratio, and neighbours
// whose ray parameters tie hide their order; the walk keeps its first pass as it is and, when that pass
// picks nothing, builds the neighbours once more without those vectors and compares ray parameters in
// double.
template <typename S>
std::optional<FacetOf<S>> RunPass(const WalkCloud<S>& cloud, const FacetOf<S>& current, const VectorOf<S>& c,
                                  WalkState<S>& state, const FacetObserverOf<S>& observe) {
    if (current.block_starts.empty()) return std::nullopt;
    PassJudge<S> judge(current, c, state, RayComparison::kOwnPrecision);
    const std::function<void(FacetOf<S>&)> visit = [&](FacetOf<S>& candidate) {
        if (observe) observe(candidate);
        judge.Judge(candidate);
    };
    ForEachCandidate(cloud, current, SplitBlockVectors::kIncluded, visit);
    std::optional<FacetOf<S>> pick = judge.TakePick();
    if (pick) return pick;
    judge = PassJudge<S>(current, c, state, RayComparison::kDoublePrecision);
    ForEachCandidate(cloud, current, SplitBlockVectors::kExcluded, visit);
    return judge.TakePick();
}

// The walk from the vertex whose ordering is `start_order` (position to point index) along `direction`
// (the start normal's direction) for the ray along c. Every facet stood on goes to `record`, the start
// facet and every candidate to `observe`.
template <typename S>
WalkResultOf<S> WalkFromVertex(const WalkCloud<S>& cloud, std::vector<int> start_order, const VectorOf<S>& direction,
                               const VectorOf<S>& c, const WalkSettings& settings, const FacetObserverOf<S>& observe,
                               const FacetObserverOf<S>& record) {
    FaceOf<S> vertex;
    vertex.dimension = cloud.dimension();
    vertex.k = 0;
    vertex.normal = UnitStartNormal<S>(direction);
    vertex.permutation = std::move(start_order);
    // Every face of the walk derives from this one, which keeps their layouts fitting the engine.
    CheckPermutation(cloud.engine(), vertex.permutation);

    FacetOf<S> current = FacetFromFace(cloud, RaiseToFacet(cloud, std::move(vertex)));
    if (record) record(current);
    if (settings.progress.start_facet_reached) settings.progress.start_facet_reached();
    if (observe) observe(current);

    WalkState<S> state;
    const S t0 = RayParameter<S>(current, c);
    if (current.member_h >= S(0)) {
        state.crossed = true;
        state.t_high = t0;
    } else if (t0 >= S(0)) {
        state.t_low = t0;
    }

    WalkResultOf<S> result;
    const long long pass_bound = PassBound(cloud.engine());
    for (;;) {
        if (settings.limits) settings.limits->Step();
        if (result.passes >= pass_bound) {
            throw Error("the facet walk did not finish within " + std::to_string(pass_bound) +
                        " passes (the data are too degenerate for " + PrecisionName<S>() + ")");
        }
        ++result.passes;
        std::optional<FacetOf<S>> pick = RunPass(cloud, current, c, state, observe);
        if (state.t_high > state.t_low) {
            result.status = kUnlimited;
            break;
        }
        const bool stalled = !pick;
        if (pick) current = std::move(*pick);
        if (record) record(current);
        if (stalled) break;
    }

    // A walk that reached a facet facing the origin only through an unconditional pick has never set
    // t_high; the facet it stands on gives it.
    if (result.status == kOptimal && current.member_h >= S(0)) {
        const S t = RayParameter<S>(current, c);
        if (t > state.t_high) {
            state.t_high = t;
            if (state.t_high > state.t_low) result.status = kUnlimited;
        }
    }
    if (result.status != kUnlimited && state.t_high < S(0)) result.status = kNoSolution;

    result.facet = std::move(current);
    return result;
}

}  // namespace

template <typename S>
S RayParameter(const VectorOf<S>& normal, S member_h, const VectorOf<S>& c) {
    return -member_h / RayParameterDenominator<S>(normal, c);
}

template <typename S>
S RayParameter(const FacetOf<S>& facet, const VectorOf<S>& c) {
    return RayParameter<S>(facet.normal, facet.member_h, c);
}

double RayParameterDouble(const Facet& facet, const Vector& c) {
    const int m = std::min(facet.normal.dimension, c.dimension);
    double denominator = 0.0;
    for (int i = 0; i < m; ++i) {
        denominator += static_cast<double>(facet.normal.coordinates[static_cast<std::size_t>(i)]) *
                       static_cast<double>(c.coordinates[static_cast<std::size_t>(i)]);
    }
    return -static_cast<double>(facet.member_h) / denominator;
}

template float RayParameter<float>(const Vector&, float, const Vector&);
template float RayParameter<float>(const Facet&, const Vector&);

WalkResult RunFacetSearch(ProcessAg& engine, const Point& p1, const Point& p2, const WalkSettings& settings,
                          const FacetObserver& observe, std::vector<int>* moved_from) {
    const int d = engine.dimension;
    const Vector c = Vector::CreateVector(p2);

    // Start-up: order the data along p1 - p2; the vertex of that order is the identity ordering.
    Vector direction(d);
    for (int i = 0; i < d; ++i) {
        const auto at = static_cast<std::size_t>(i);
        direction.coordinates[at] = p1.coordinates[at] - p2.coordinates[at];
    }
    std::vector<int> sorted_from = SortAlong(engine.data, direction);
    if (settings.progress.sorted) settings.progress.sorted(direction);
    if (moved_from) *moved_from = std::move(sorted_from);

    std::vector<int> identity(static_cast<std::size_t>(engine.point_count));
    std::iota(identity.begin(), identity.end(), 0);
    return WalkFromVertex(WalkCloud<float>(engine), std::move(identity), direction, c, settings, observe,
                          settings.record);
}

}  // namespace kelvani
