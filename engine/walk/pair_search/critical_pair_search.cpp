// The first-pass search over large neighbouring groups: per-point projections in double, a Newton or
// bisection estimate of the smallest ratio, then a dominance query (a tree of largest keys over the
// points sorted by the other key) that lists every pair whose ratio in S could lie under the bound,
// rated with the scan's own arithmetic. Small group pairs are rated a chunk at a time.

#include "engine/walk/pair_search/critical_pair_search.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "engine/walk/pair_search/pair_ratios.h"
#include "geometry/dot.h"

namespace kelvani {

namespace {

// Group pairs with fewer pairs than this are scanned: below it the search's set-up costs more than
// the scan it saves. So are pairs with a group of fewer positions than kSearchMinGroup: the search
// takes several passes over the points of both groups, while the scan rates each point of the larger
// group against that few.
constexpr long long kSearchMinPairs = 1 << 14;
constexpr int kSearchMinGroup = 32;

// Whether the search pays for the pairs of two neighbouring groups.
bool WorthSearching(const PositionGroup& earlier, const PositionGroup& later) {
    const int smaller = std::min(earlier.last - earlier.first, later.last - later.first) + 1;
    return PairCount(earlier, later) >= kSearchMinPairs && smaller >= kSearchMinGroup;
}

// The rounding unit of double precision, in which the search's own keys are computed.
constexpr double kDoubleUnit = std::numeric_limits<double>::epsilon() / 2;

// Sides of this many points or more have their per-point values computed side by side, this many
// points to a task.
constexpr std::size_t kParallelSidePoints = 16384;
constexpr std::size_t kSidePointsPerTask = 4096;

// Calls fill(begin, end) over 0 ... count - 1 in ranges, side by side for many points; fill returns
// false to stop. True when no range stopped. The search holds its thread's arrays meanwhile, so the
// thread waits in isolation: it runs only these ranges, never another rotation step, which would take
// up the same arrays.
template <typename Fill>
bool ForEachPointRange(std::size_t count, Fill&& fill) {
    if (count < kParallelSidePoints) return fill(std::size_t{0}, count);
    std::atomic<bool> whole{true};
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, kSidePointsPerTask),
                          [&](const tbb::blocked_range<std::size_t>& range) {
                              if (whole.load(std::memory_order_relaxed) && !fill(range.begin(), range.end())) {
                                  whole.store(false, std::memory_order_relaxed);
                              }
                          });
    });
    return whole.load();
}

// Keeps `candidate` in `best` when it precedes best in the first pass's order: a smaller ratio, or the
// same ratio earlier in visiting order (by first position, then by second).
template <typename S>
void KeepPreceding(const RatedPair<S>& candidate, std::optional<RatedPair<S>>& best) {
    if (best) {
        if (candidate.ratio != best->ratio) {
            if (!(candidate.ratio < best->ratio)) return;
        } else {
            const CriticalPair& c = candidate.pair;
            const CriticalPair& b = best->pair;
            if (c.first_position > b.first_position) return;
            if (c.first_position == b.first_position && c.second_position >= b.second_position) return;
        }
    }
    best = candidate;
}

// Rates pairs with the scan's own arithmetic in S.
template <typename S>
class PairRater {
public:
    explicit PairRater(const TurnGeometry<S>& geometry)
        : geometry_(geometry), difference_(static_cast<std::size_t>(geometry.dimension)) {}

    S Ratio(int first, int second) {
        const int d = geometry_.dimension;
        const S* from = geometry_.rows[geometry_.permutation[first]];
        const S* to = geometry_.rows[geometry_.permutation[second]];
        for (int j = 0; j < d; ++j) difference_[j] = to[j] - from[j];
        const S numerator = -DotN(geometry_.normal, difference_.data(), d);
        const S denominator = DotN(difference_.data(), geometry_.rotation, d);
        return numerator / denominator;
    }

    bool Qualifies(S ratio) const { return ratio > geometry_.low && ratio < geometry_.high; }

    // Keeps `pair` in `best` when its ratio qualifies and it precedes best.
    void Consider(const CriticalPair& pair, std::optional<RatedPair<S>>& best) {
        const S ratio = Ratio(pair.first_position, pair.second_position);
        if (Qualifies(ratio)) KeepPreceding(RatedPair<S>{pair, ratio}, best);
    }

private:
    const TurnGeometry<S>& geometry_;
    std::vector<S> difference_;
};

// Positions of one side of a pair set: every pair takes its first position from the earlier side and
// its second from the later.
struct Side {
    std::vector<int> positions;
    bool is_block;
};

template <typename S>
void ScanSides(PairRater<S>& rater, const Side& earlier, const Side& later, std::optional<RatedPair<S>>& best) {
    for (const int a : earlier.positions) {
        for (const int b : later.positions) rater.Consider(CriticalPair{a, b, earlier.is_block, later.is_block}, best);
    }
}

// Of points with keys (a, b): for each query (alpha, beta) the points with a >= alpha and b <= beta.
// The points are sorted by b, and a tree over that order holds the largest a of every range, so a
// query costs O((1 + reported) log m).
class DominanceIndex {
public:
    struct Key {
        double a;
        double b;
        int point;
    };

    explicit DominanceIndex(std::vector<Key> keys) : keys_(std::move(keys)) {
        std::sort(keys_.begin(), keys_.end(), [](const Key& x, const Key& y) { return x.b < y.b; });
        while (leaves_ < keys_.size()) leaves_ *= 2;
        largest_a_.assign(2 * leaves_, -std::numeric_limits<double>::infinity());
        for (std::size_t i = 0; i < keys_.size(); ++i) largest_a_[leaves_ + i] = keys_[i].a;
        for (std::size_t node = leaves_ - 1; node >= 1; --node) {
            largest_a_[node] = std::max(largest_a_[2 * node], largest_a_[2 * node + 1]);
        }
    }

    // Calls report(point) for every point of the query while `budget` lasts; false when it ran out.
    template <typename Report>
    bool ForEachDominated(double alpha, double beta, std::size_t& budget, Report&& report) {
        const auto below = std::upper_bound(keys_.begin(), keys_.end(), beta,
                                            [](double value, const Key& key) { return value < key.b; });
        const auto end = static_cast<std::size_t>(below - keys_.begin());
        // Depth first over the nodes that overlap positions 0 ... end-1 and hold some a >= alpha.
        pending_.assign(1, Node{1, 0, leaves_});
        while (!pending_.empty()) {
            const Node node = pending_.back();
            pending_.pop_back();
            if (node.first >= end || !(largest_a_[node.index] >= alpha)) continue;
            if (node.size == 1) {
                if (budget == 0) return false;
                --budget;
                report(keys_[node.first].point);
                continue;
            }
            const std::size_t half = node.size / 2;
            pending_.push_back({2 * node.index + 1, node.first + half, half});
            pending_.push_back({2 * node.index, node.first, half});
        }
        return true;
    }

private:
    struct Node {
        std::size_t index;
        std::size_t first;
        std::size_t size;
    };

    std::vector<Key> keys_;
    std::size_t leaves_ = 1;
    std::vector<double> largest_a_;
    std::vector<Node> pending_;  // the query's work list, kept to spare an allocation per query
};

// The search over all pairs of two sides. Returns false when it gives up (data its error bound does
// not cover, or too many pairs to evaluate); the caller then scans.
template <typename S>
class SideSearch {
public:
    SideSearch(const TurnGeometry<S>& geometry, PairRater<S>& rater, const Side& earlier, const Side& later)
        : geometry_(geometry),
          rater_(rater),
          earlier_(earlier),
          later_(later),
          buffers_(geometry.buffers != nullptr ? *geometry.buffers : own_buffers_) {}

    bool Run(std::optional<RatedPair<S>>& best) {
        const double low = static_cast<double>(geometry_.low);
        const double high = static_cast<double>(geometry_.high);
        if (!(low > 0) || !(high < std::numeric_limits<double>::max() / 64) || !Project(high)) return false;
        if (!(low < high)) return true;  // an empty window: no pair qualifies

        // The listing for a bound holds every pair whose ratio in S can be the bound or less, so its
        // best pair is the scan's choice once its ratio does not exceed the bound. A bound just above
        // the estimated smallest ratio needs one listing, rarely two.
        double bound = std::min(high, ApproximateSmallestRatio(low, high) * (1 + 64 * kUnit));
        for (;;) {
            std::optional<RatedPair<S>> found;
            if (!EvaluateCandidates(low, bound, found)) return false;
            if (bound >= high || (found && static_cast<double>(found->ratio) <= bound)) {
                if (found) KeepPreceding(*found, best);
                return true;
            }
            bound = found ? static_cast<double>(found->ratio) : high;
        }
    }

private:
    static constexpr double kUnit = std::numeric_limits<S>::epsilon() / 2;
    static constexpr std::size_t kRowLookAhead = 16;

    std::size_t PointCount() const { return earlier_.positions.size() + later_.positions.size(); }
    int PositionOf(std::size_t point) const {
        const std::size_t split = earlier_.positions.size();
        return point < split ? earlier_.positions[point] : later_.positions[point - split];
    }

    // Projects every point (earlier side first) in double precision. False when a coordinate, a
    // projection bound or a direction is not finite or so large that a difference or a dot product in
    // S, or a key n + t r with t up to `high` in double precision, could overflow.
    bool Project(double high) {
        const int d = geometry_.dimension;
        const double limit = std::min(static_cast<double>(std::numeric_limits<S>::max()),
                                      std::numeric_limits<double>::max() / (1 + high)) / 16;
        projections_.resize(PointCount());
        return ForEachPointRange(projections_.size(), [&](std::size_t begin, std::size_t end) {
            for (std::size_t point = begin; point < end; ++point) {
                // Each point's coordinates are an allocation of their own, in no useful order:
                // requesting them a few points ahead hides most of the memory latency of this loop.
                if (point + kRowLookAhead < end) {
                    __builtin_prefetch(geometry_.rows[geometry_.permutation[PositionOf(point + kRowLookAhead)]]);
                }
                const S* x = geometry_.rows[geometry_.permutation[PositionOf(point)]];
                PointProjection p{0, 0, 0, 0};
                for (int k = 0; k < d; ++k) {
                    const double xk = static_cast<double>(x[k]);
                    if (!(std::fabs(xk) <= limit)) return false;
                    const double nk = static_cast<double>(geometry_.normal[k]);
                    const double rk = static_cast<double>(geometry_.rotation[k]);
                    p.on_normal += nk * xk;
                    p.on_rotation += rk * xk;
                    p.normal_magnitude += std::fabs(nk * xk);
                    p.rotation_magnitude += std::fabs(rk * xk);
                }
                if (!(p.normal_magnitude <= limit && p.rotation_magnitude <= limit)) return false;
                projections_[point] = p;
            }
            return true;
        });
    }

    // The value n + t r of a point's projections: the numerator minus t times the denominator of a
    // pair is the earlier point's value minus the later point's.
    double Value(std::size_t point, double t) const {
        return projections_[point].on_normal + t * projections_[point].on_rotation;
    }

    // A pair whose ratio, by the double-precision projections, lies in (low, t], when there is one: its
    // earlier point lies above its later point by the value at low and not above it by the value at t
    // (denominator > 0), or the reverse (denominator < 0). One sweep in the order of the values at low.
    // Returned as (earlier point, later point).
    std::optional<std::pair<std::size_t, std::size_t>> FlippedPair(double t) const {
        const std::size_t split = earlier_.positions.size();
        double top_earlier = -std::numeric_limits<double>::infinity();
        double top_later = -std::numeric_limits<double>::infinity();
        std::size_t top_earlier_point = 0;
        std::size_t top_later_point = 0;
        for (std::size_t i = 0; i < by_low_value_.size();) {
            std::size_t j = i;
            while (j < by_low_value_.size() && by_low_value_[j].value == by_low_value_[i].value) ++j;
            for (std::size_t k = i; k < j; ++k) {
                const std::size_t point = by_low_value_[k].point;
                const double value = Value(point, t);
                if (point < split && top_later >= value) return std::make_pair(point, top_later_point);
                if (point >= split && top_earlier >= value) return std::make_pair(top_earlier_point, point);
            }
            for (std::size_t k = i; k < j; ++k) {
                const std::size_t point = by_low_value_[k].point;
                const double value = Value(point, t);
                double& top = point < split ? top_earlier : top_later;
                if (value > top) {
                    top = value;
                    (point < split ? top_earlier_point : top_later_point) = point;
                }
            }
            i = j;
        }
        return std::nullopt;
    }

    // The ratio of the pair (earlier point p, later point q) by the double-precision projections:
    // where n + t r of the two points meet.
    double Crossing(const std::pair<std::size_t, std::size_t>& pair) const {
        const PointProjection& p = projections_[pair.first];
        const PointProjection& q = projections_[pair.second];
        return (p.on_normal - q.on_normal) / (q.on_rotation - p.on_rotation);
    }

    // The smallest ratio in (low, high), from above: every sweep that finds a pair at or below t lowers
    // the bound to that pair's own ratio, a probe just below the bound ends the search when no pair lies
    // there, and a bisection step between probes bounds the number of sweeps.
    double BisectSmallestRatio(double low, double high) {
        // Any order of equal values will do: the sweep takes them together.
        by_low_value_.resize(PointCount());
        for (std::size_t point = 0; point < by_low_value_.size(); ++point) {
            by_low_value_[point] = LowValue{low_values_[point], point};
        }
        std::sort(by_low_value_.begin(), by_low_value_.end(),
                  [](const LowValue& x, const LowValue& y) { return x.value < y.value; });
        double below = low;
        double above = high;
        // `t` had a pair at or below it: the bound drops to that pair's ratio where it lies in (below, t).
        const auto lower_to = [&](double t, const std::pair<std::size_t, std::size_t>& pair) {
            const double crossing = Crossing(pair);
            above = below < crossing && crossing < t ? crossing : t;
        };
        const auto first = FlippedPair(high);
        if (!first) return high;
        lower_to(high, *first);
        while (above - below > 8 * kUnit * above) {
            const double probe = above * (1 - 8 * kUnit);
            if (!(below < probe)) break;
            const auto near = FlippedPair(probe);
            if (!near) break;  // no pair between probe and the bound: it is close enough
            lower_to(probe, *near);
            // Geometric steps while the bracket spans more than a factor of two, then halving.
            const double middle = above > 2 * below ? std::sqrt(below * above) : below + (above - below) / 2;
            if (!(below < middle && middle < above)) break;
            if (const auto flipped = FlippedPair(middle)) {
                lower_to(middle, *flipped);
            } else {
                below = middle;
            }
        }
        return above;
    }

    // The smallest ratio in (low, high) when every earlier point lies on one side of every later
    // point by the value at low: `side` 1 when below (only pairs with a negative denominator can
    // exceed low), -1 when above (only positive denominators). Then some pair has a ratio of t or
    // less exactly when g(t) = max over earlier p of side * Value(p, t) minus min over later q of
    // side * Value(q, t) is not negative. g is convex and negative at low, so Newton's steps from
    // high, each to the crossing of the pair that attains g, descend onto its root.
    double NewtonSmallestRatio(double low, double high, double side) const {
        const std::size_t split = earlier_.positions.size();
        double t = high;
        for (int step = 0; step < 100; ++step) {
            std::size_t top = 0;
            double top_value = side * Value(0, t);
            for (std::size_t p = 1; p < split; ++p) {
                const double value = side * Value(p, t);
                if (value > top_value) {
                    top = p;
                    top_value = value;
                }
            }
            std::size_t bottom = split;
            double bottom_value = side * Value(split, t);
            for (std::size_t q = split + 1; q < PointCount(); ++q) {
                const double value = side * Value(q, t);
                if (value < bottom_value) {
                    bottom = q;
                    bottom_value = value;
                }
            }
            const double gap = top_value - bottom_value;
            if (gap < 0 && step == 0) return high;  // no ratio up to high
            if (!(gap > 0)) return t;
            const double numerator = projections_[top].on_normal - projections_[bottom].on_normal;
            const double denominator = projections_[bottom].on_rotation - projections_[top].on_rotation;
            const double crossing = numerator / denominator;
            if (!(low < crossing && crossing < t)) return t;
            t = crossing;
        }
        return t;
    }

    // A close estimate of the smallest ratio in (low, high) by the double-precision projections;
    // `high` when they show none. Only a bound for the listing: the evaluation proves the result.
    double ApproximateSmallestRatio(double low, double high) {
        const std::size_t split = earlier_.positions.size();
        low_values_.resize(PointCount());
        ForEachPointRange(low_values_.size(), [&](std::size_t begin, std::size_t end) {
            for (std::size_t point = begin; point < end; ++point) low_values_[point] = Value(point, low);
            return true;
        });
        const auto [earlier_min, earlier_max] =
            std::minmax_element(low_values_.begin(), low_values_.begin() + static_cast<std::ptrdiff_t>(split));
        const auto [later_min, later_max] =
            std::minmax_element(low_values_.begin() + static_cast<std::ptrdiff_t>(split), low_values_.end());
        if (*earlier_max < *later_min) return NewtonSmallestRatio(low, high, 1.0);
        if (*earlier_min > *later_max) return NewtonSmallestRatio(low, high, -1.0);
        return BisectSmallestRatio(low, high);
    }

    // Lists every pair whose ratio in S could lie in (low, bound] and keeps the best of them that
    // qualifies in `found`. False when the list outgrows its budget.
    //
    // The rounding error of a pair's numerator in S is at most eps (A_p + A_q) + eta and that of its
    // denominator eps (B_p + B_q) + eta, with A and B the sums of absolute products of the two points
    // (eps covers d products, d - 1 additions and the difference, eta the underflow of d products;
    // both generously, and with the error of the double-precision keys below). A ratio in S in
    // (low, bound] needs the exact quotient in [t1, t2], t1 just below low and t2 just above bound.
    // With N, D the exact numerator and denominator and F_t(p) = eps (A_p + t B_p) + eta (1 + t):
    //   D > 0:  N - t2 D <= F_t2(p) + F_t2(q)  and  N - t1 D >= -(F_t1(p) + F_t1(q)),
    //   D < 0:  N - t2 D >= -(F_t2(p) + F_t2(q))  and  N - t1 D <= F_t1(p) + F_t1(q),
    // and N - t D = Value(p, t) - Value(q, t), so each case is a dominance query of per-point keys.
    bool EvaluateCandidates(double low, double bound, std::optional<RatedPair<S>>& found) {
        const int d = geometry_.dimension;
        const double eps = 4 * (d + 2) * kUnit + 8 * (d + 8) * kDoubleUnit;
        const double eta = 4.0 * d * (static_cast<double>(std::numeric_limits<S>::denorm_min()) +
                                      std::numeric_limits<double>::denorm_min());
        const double t1 = low * (1 - 4 * kUnit);
        const double t2 = bound * (1 + 4 * kUnit);
        const auto fuzz = [&](std::size_t point, double t) {
            return eps * (projections_[point].normal_magnitude + t * projections_[point].rotation_magnitude) +
                   eta * (1 + t);
        };

        // Each point's values at t1 and t2 and their error bounds.
        std::vector<ProjectionBand>& bands = buffers_.bands;
        bands.resize(PointCount());
        ForEachPointRange(bands.size(), [&](std::size_t begin, std::size_t end) {
            for (std::size_t point = begin; point < end; ++point) {
                bands[point] = {Value(point, t1), fuzz(point, t1), Value(point, t2), fuzz(point, t2)};
            }
            return true;
        });

        using Key = DominanceIndex::Key;
        const std::size_t split = earlier_.positions.size();
        std::size_t budget = 8 * PointCount() + 1024;
        for (const double sign : {1.0, -1.0}) {
            // sign 1: the case D > 0; sign -1: D < 0, negated into the same form of query. A later
            // point q with keys a, b is listed for an earlier point p with keys alpha, beta when
            // a >= alpha and b <= beta.
            const auto later_key = [&](std::size_t q) {
                const ProjectionBand& band = bands[q];
                return Key{sign * band.value2 + band.fuzz2, sign * band.value1 - band.fuzz1, static_cast<int>(q)};
            };
            const auto earlier_key = [&](std::size_t p) {
                const ProjectionBand& band = bands[p];
                return Key{sign * band.value2 - band.fuzz2, sign * band.value1 + band.fuzz1, static_cast<int>(p)};
            };
            // Only points that some earlier point can list, and earlier points that can list one of
            // them, take part: near an envelope crossing few of either remain.
            double lowest_alpha = std::numeric_limits<double>::infinity();
            double highest_beta = -std::numeric_limits<double>::infinity();
            for (std::size_t p = 0; p < split; ++p) {
                const Key key = earlier_key(p);
                lowest_alpha = std::min(lowest_alpha, key.a);
                highest_beta = std::max(highest_beta, key.b);
            }
            std::vector<Key> points;
            double highest_a = -std::numeric_limits<double>::infinity();
            double lowest_b = std::numeric_limits<double>::infinity();
            for (std::size_t q = split; q < PointCount(); ++q) {
                const Key key = later_key(q);
                if (!(key.a >= lowest_alpha && key.b <= highest_beta)) continue;
                points.push_back(key);
                highest_a = std::max(highest_a, key.a);
                lowest_b = std::min(lowest_b, key.b);
            }
            if (points.empty()) continue;
            DominanceIndex index(std::move(points));
            for (std::size_t p = 0; p < split; ++p) {
                const Key query = earlier_key(p);
                if (!(query.a <= highest_a && query.b >= lowest_b)) continue;
                const bool complete = index.ForEachDominated(query.a, query.b, budget, [&](int q) {
                    const CriticalPair pair{earlier_.positions[p], PositionOf(static_cast<std::size_t>(q)),
                                            earlier_.is_block, later_.is_block};
                    rater_.Consider(pair, found);
                });
                if (!complete) return false;
            }
        }
        return true;
    }

    const TurnGeometry<S>& geometry_;
    PairRater<S>& rater_;
    const Side& earlier_;
    const Side& later_;
    PairSearchBuffers own_buffers_;  // used only when the geometry brings none
    PairSearchBuffers& buffers_;
    std::vector<PointProjection>& projections_ = buffers_.projections;
    std::vector<double>& low_values_ = buffers_.low_values;
    std::vector<LowValue>& by_low_value_ = buffers_.by_low_value;
};

std::vector<int> Positions(int first, int last) {
    std::vector<int> positions(static_cast<std::size_t>(std::max(0, last - first + 1)));
    std::iota(positions.begin(), positions.end(), first);
    return positions;
}

bool Contains(const std::optional<PositionRange>& range, int position) {
    return range && range->first <= position && position <= range->last;
}

// The pairs of two neighbouring groups that take part, as pair sets of two sides each: without an
// excluded range all pairs; with one, the pairs whose first position lies outside it, and those whose
// first lies inside it and whose second outside.
std::vector<std::pair<Side, Side>> ParticipatingSides(const PositionGroup& earlier, const PositionGroup& later,
                                                      const std::optional<PositionRange>& excluded) {
    Side all_earlier{Positions(earlier.first, earlier.last), earlier.is_block};
    Side all_later{Positions(later.first, later.last), later.is_block};
    if (!excluded) return {{std::move(all_earlier), std::move(all_later)}};
    Side earlier_out{{}, earlier.is_block};
    Side earlier_in{{}, earlier.is_block};
    Side later_out{{}, later.is_block};
    for (const int p : all_earlier.positions) (Contains(excluded, p) ? earlier_in : earlier_out).positions.push_back(p);
    for (const int p : all_later.positions) {
        if (!Contains(excluded, p)) later_out.positions.push_back(p);
    }
    return {{std::move(earlier_out), std::move(all_later)}, {std::move(earlier_in), std::move(later_out)}};
}

// The two choices below with the caller's rater, so that a rotation step over many small groups
// allocates its difference buffer once.
template <typename S>
std::optional<RatedPair<S>> SearchGroupPair(const TurnGeometry<S>& geometry, PairRater<S>& rater,
                                            const PositionGroup& earlier, const PositionGroup& later,
                                            const std::optional<PositionRange>& excluded) {
    std::optional<RatedPair<S>> best;
    for (const auto& [from, to] : ParticipatingSides(earlier, later, excluded)) {
        if (from.positions.empty() || to.positions.empty()) continue;
        if (!SideSearch<S>(geometry, rater, from, to).Run(best)) ScanSides(rater, from, to, best);
    }
    return best;
}

template <typename S>
std::optional<RatedPair<S>> ScanGroupPair(const TurnGeometry<S>& geometry, PairRater<S>& rater,
                                          const PositionGroup& earlier, const PositionGroup& later,
                                          const std::optional<PositionRange>& excluded) {
    std::optional<RatedPair<S>> best;
    S best_ratio = geometry.high;
    for (int a = earlier.first; a <= earlier.last; ++a) {
        for (int b = later.first; b <= later.last; ++b) {
            if (Contains(excluded, a) && Contains(excluded, b)) continue;
            const S ratio = rater.Ratio(a, b);
            if (ratio > geometry.low && ratio < best_ratio) {
                best = RatedPair<S>{CriticalPair{a, b, earlier.is_block, later.is_block}, ratio};
                best_ratio = ratio;
            }
        }
    }
    return best;
}

}  // namespace

bool HasLargeGroupPair(const std::vector<PositionGroup>& groups) {
    for (std::size_t g = 0; g + 1 < groups.size(); ++g) {
        if (WorthSearching(groups[g], groups[g + 1])) return true;
    }
    return false;
}

template <typename S>
std::optional<RatedPair<S>> SearchFirstPassPair(const TurnGeometry<S>& geometry, const PositionGroup& earlier,
                                                const PositionGroup& later,
                                                const std::optional<PositionRange>& excluded) {
    PairRater<S> rater(geometry);
    return SearchGroupPair(geometry, rater, earlier, later, excluded);
}

template <typename S>
std::optional<RatedPair<S>> ScanFirstPassPair(const TurnGeometry<S>& geometry, const PositionGroup& earlier,
                                              const PositionGroup& later,
                                              const std::optional<PositionRange>& excluded) {
    PairRater<S> rater(geometry);
    return ScanGroupPair(geometry, rater, earlier, later, excluded);
}

namespace {

// The pairs of small group pairs, rated a chunk at a time with the rotation step's chunked arithmetic
// and kept in `best` when they precede it.
template <typename S>
class ChunkedFirstPass {
public:
    ChunkedFirstPass(const TurnGeometry<S>& geometry, const std::optional<PositionRange>& excluded,
                     std::optional<RatedPair<S>>& best)
        : geometry_(geometry), excluded_(excluded), best_(best) {}

    void Add(const PositionGroup& earlier, const PositionGroup& later) {
        for (int a = earlier.first; a <= earlier.last; ++a) {
            for (int b = later.first; b <= later.last; ++b) {
                pairs_[count_++] = CriticalPair{a, b, earlier.is_block, later.is_block};
                if (count_ == kCriticalPairChunk) Flush();
            }
        }
    }

    // Rates the pairs added since the last flush, in the order they were added.
    void Flush() {
        RateCriticalPairs(geometry_.dimension, geometry_.rows, geometry_.normal, geometry_.rotation,
                          geometry_.permutation, pairs_, count_, excluded_, ratios_, orthogonal_);
        for (int i = 0; i < count_; ++i) {
            const S ratio = ratios_[i];
            if (ratio > geometry_.low && ratio < (best_ ? best_->ratio : geometry_.high)) {
                best_ = RatedPair<S>{pairs_[i], ratio};
            }
        }
        count_ = 0;
    }

private:
    const TurnGeometry<S>& geometry_;
    const std::optional<PositionRange>& excluded_;
    std::optional<RatedPair<S>>& best_;
    CriticalPair pairs_[kCriticalPairChunk];
    S ratios_[kCriticalPairChunk];
    bool orthogonal_[kCriticalPairChunk];
    int count_ = 0;
};

}  // namespace

template <typename S>
std::optional<RatedPair<S>> FirstPassCriticalPair(const TurnGeometry<S>& geometry,
                                                  const std::vector<PositionGroup>& groups,
                                                  const std::optional<PositionRange>& excluded) {
    PairRater<S> rater(geometry);
    std::optional<RatedPair<S>> best;
    // Later group pairs come later in visiting order: only a strictly smaller ratio wins.
    const auto keep = [&best](const std::optional<RatedPair<S>>& found) {
        if (found && (!best || found->ratio < best->ratio)) best = found;
    };
    const auto large = WorthSearching;
    ChunkedFirstPass<S> small(geometry, excluded, best);
    for (std::size_t g = 0; g + 1 < groups.size(); ++g) {
        if (large(groups[g], groups[g + 1])) {
            small.Flush();
            keep(SearchGroupPair(geometry, rater, groups[g], groups[g + 1], excluded));
        } else {
            small.Add(groups[g], groups[g + 1]);
        }
    }
    small.Flush();
    return best;
}

template std::optional<RatedPair<float>> FirstPassCriticalPair(const TurnGeometry<float>&,
                                                               const std::vector<PositionGroup>&,
                                                               const std::optional<PositionRange>&);
template std::optional<RatedPair<float>> SearchFirstPassPair(const TurnGeometry<float>&, const PositionGroup&,
                                                             const PositionGroup&, const std::optional<PositionRange>&);
template std::optional<RatedPair<float>> ScanFirstPassPair(const TurnGeometry<float>&, const PositionGroup&,
                                                           const PositionGroup&, const std::optional<PositionRange>&);

}  // namespace kelvani
