// A face read off the data: the points ordered by projection, the blocks as runs of pairs known to tie
// or orthogonal to the normal to a few roundings, the corners of a two-dimensional face by bisection
// between corners already found, and a turn about a part of a face by the first angle at which points
// of different weights meet.

#include "engine/region/region_face.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <utility>

#include <tbb/parallel_sort.h>

#include "engine/region/side_by_side.h"
#include "geometry/dot.h"
#include "engine/common/solve_error.h"

namespace kelvani {
namespace {

using Vector = std::vector<double>;

// Consecutive points tie along a normal when their difference leans out of its plane by at most this
// (its gap in projection over its length): a few roundings of the normal and of the difference.
constexpr double kTieLean = 64 * std::numeric_limits<double>::epsilon();
// A difference adds a direction to a face when the part of it outside the directions found so far is
// at least this share of it (the differences of tied points are exact, their directions distinct).
constexpr double kNewDirection = 1e-9;
// Points of a face's block still tie through a turn towards v when their difference leans out of the
// plane orthogonal to v by at most this: v comes from corners, whose roundings over a small face's size
// leave it far less accurate than a normal made orthogonal to exact differences, while the block's
// other pairs lean out of that plane by about the angle they make with the edge.
constexpr double kStillTiedLean = 1e-8;
// Pairs whose turning angles agree to this share meet together (ties of a grid meet exactly
// together; chance ones of a cloud in general position lie about 1/n^2 apart).
constexpr double kSameAngle = 1e-12;
// Weights that change at most this many times are looked up in a table of their steps.
constexpr std::size_t kFewWeightSteps = 64;
// Points per task of the passes side by side: from the smallest just past the side-by-side size, so
// that every thread has work, to the largest on large clouds.
constexpr std::size_t kSmallestChunk = 2048;
constexpr std::size_t kLargestChunk = 16384;
// How many points ahead the passes that reach points, weights or keys out of order ask for them: far
// enough for the memory to answer before they are needed.
constexpr std::size_t kLookAhead = 16;
// Projections closer than this share of the cloud's spread are checked for a tie.
constexpr double kCloseProjections = 1e-12;
// Moves the insertion sort of a nearly sorted order may make per point before a full sort is cheaper.
constexpr std::size_t kInsertionMovesPerPoint = 8;
// A last order with more than one key in this many below a key before it is sorted afresh.
constexpr std::size_t kLateShare = 64;
// Corners differ when their offsets differ along a direction by more than this share of the face's
// extent.
constexpr double kCornerShare = 1e-10;
// The share of a tie-breaking direction added to a direction: far above the roundings of projections
// of tied points (kTieLean), far below chance gaps between the projections of a cloud.
constexpr double kTieBreak = 1e-12;
// A block is ordered by selection at its changes of weight, not sorted, when it has at least this
// many points a run of equal weights.
constexpr std::size_t kSelectedRunsShare = 8;
// Bisections of the boundary, at most: each orders every block once, and a block of m points whose
// weights all differ (a layer of a grid) can give a face of about m^2 corners, so the bisections stop
// after about kCornerWork points ordered (at most kMostCornerSteps), with the corners found so far.
constexpr double kCornerWork = 5e5;
constexpr int kMostCornerSteps = 1 << 14;

// A copy of `from`, chunk by chunk side by side on large clouds, each thread touching its own pages
// first.
template <typename Container>
UnsetVector<int> CopySideBySide(const Container& from, std::size_t chunk) {
    UnsetVector<int> copy(from.size());
    const FixedChunks split{from.size(), chunk};
    ForEachIndex(split.chunks(), from.size() >= static_cast<std::size_t>(kSideBySidePoints), [&](std::size_t c) {
        std::copy(from.begin() + static_cast<std::ptrdiff_t>(split.begin(c)), from.begin() + static_cast<std::ptrdiff_t>(split.end(c)),
                  copy.begin() + static_cast<std::ptrdiff_t>(split.begin(c)));
    });
    return copy;
}

// `size` flags, all clear, cleared chunk by chunk side by side on large clouds.
UnsetVector<char> ClearFlags(std::size_t size, std::size_t chunk) {
    UnsetVector<char> flags(size);
    const FixedChunks split{size, chunk};
    ForEachIndex(split.chunks(), size >= static_cast<std::size_t>(kSideBySidePoints), [&](std::size_t c) {
        std::fill(flags.begin() + static_cast<std::ptrdiff_t>(split.begin(c)), flags.begin() + static_cast<std::ptrdiff_t>(split.end(c)), 0);
    });
    return flags;
}

Vector Minus(const double* a, const double* b, int d) {
    Vector out(static_cast<std::size_t>(d));
    for (int i = 0; i < d; ++i) out[static_cast<std::size_t>(i)] = a[i] - b[i];
    return out;
}

// Removes from v its components along the orthonormal directions, twice over for orthogonality to the
// working precision.
void Orthogonalise(Vector& v, const std::vector<Vector>& directions) {
    for (int pass = 0; pass < 2; ++pass) {
        for (const Vector& b : directions) {
            const double along = Dot(v, b);
            for (std::size_t i = 0; i < v.size(); ++i) v[i] -= along * b[i];
        }
    }
}

Vector Unit(Vector v) {
    const double length = Length(v);
    for (double& x : v) x /= length;
    return v;
}

// Adds to the orthonormal `basis` the direction of v when v leaves its span (by kNewDirection of v).
void Widen(std::vector<Vector>& basis, Vector v) {
    const double length = Length(v);
    if (length == 0.0) return;
    Orthogonalise(v, basis);
    if (Length(v) > kNewDirection * length) basis.push_back(Unit(std::move(v)));
}

}  // namespace

FaceReader::FaceReader(const SupportOracle& oracle, SolveLimits& limits)
    : oracle_(oracle),
      limits_(limits),
      d_(oracle.dimension()),
      n_(oracle.size()),
      chunk_(ChunkSize(static_cast<std::size_t>(n_), kSmallestChunk, kLargestChunk)) {
    limits_.Claim(BytesOf(static_cast<std::size_t>(n_), 3 * sizeof(double) + 4 * sizeof(int) + 1),
                  "the buffers that read faces");
    keys_.resize(static_cast<std::size_t>(n_));
    order_.resize(static_cast<std::size_t>(n_));
    std::iota(order_.begin(), order_.end(), 0);
    position_of_ = order_;
    // The spread, twice the largest distance from point 0: chunk by chunk side by side (a maximum is
    // the same in any order).
    const double* origin = oracle_.point(0);
    const FixedChunks split{static_cast<std::size_t>(n_), chunk_};
    std::vector<double> farthest(split.chunks(), 0.0);
    ForEachIndex(split.chunks(), n_ >= kSideBySidePoints, [&](std::size_t chunk) {
        for (std::size_t j = split.begin(chunk); j < split.end(chunk); ++j) {
            const double* x = oracle_.point(static_cast<int>(j));
            double squares = 0.0;
            for (int i = 0; i < d_; ++i) squares += (x[i] - origin[i]) * (x[i] - origin[i]);
            farthest[chunk] = std::max(farthest[chunk], squares);
        }
    });
    for (const double squares : farthest) spread_ = std::max(spread_, 2.0 * std::sqrt(squares));
    weight_steps_.emplace_back(0, WeightAt(0));
    for (int p = std::max(FirstWeighted(), 1); p < n_ && weight_steps_.size() <= kFewWeightSteps; ++p) {
        if (WeightAt(p) != weight_steps_.back().second) weight_steps_.emplace_back(p, WeightAt(p));
    }
    if (weight_steps_.size() > kFewWeightSteps) weight_steps_.clear();
}

double FaceReader::WeightAtAny(int position) const {
    if (weight_steps_.empty()) return WeightAt(position);
    const auto after = std::upper_bound(weight_steps_.begin(), weight_steps_.end(), position,
                                        [](int p, const std::pair<int, double>& step) { return p < step.first; });
    return std::prev(after)->second;
}

void FaceReader::PrefetchWeightAt(int position) const {
    if (!weight_steps_.empty()) return;
    const auto rank = static_cast<std::size_t>(n_ - 1 - position);
    if (rank < oracle_.rank_weights().size()) __builtin_prefetch(&oracle_.rank_weights()[rank]);
}

int FaceReader::FirstWeighted() const { return n_ - static_cast<int>(oracle_.rank_weights().size()); }

double FaceReader::WeightAt(int position) const {
    const auto& rank_weights = oracle_.rank_weights();
    // Rank r of the oracle (the r-th smallest projection) is position n - 1 - r in ascending order.
    const auto rank = static_cast<std::size_t>(n_ - 1 - position);
    return rank < rank_weights.size() ? rank_weights[rank] : 0.0;
}

void FaceReader::Order(const Vector& u) {
    const double* origin = oracle_.point(0);
    // The projections, each put at its point's position in the last order, as the keys of the new one:
    // the points are read one after another (side by side on large clouds), and only the keys are
    // written out of order.
    const FixedChunks split{static_cast<std::size_t>(n_), chunk_};
    ForEachIndex(split.chunks(), n_ >= kSideBySidePoints, [&](std::size_t chunk) {
        for (std::size_t j = split.begin(chunk); j < split.end(chunk); ++j) {
            if (j + kLookAhead < split.end(chunk)) __builtin_prefetch(&keys_[static_cast<std::size_t>(position_of_[j + kLookAhead])], 1);
            const double* x = oracle_.point(static_cast<int>(j));
            double projection = 0.0;
            for (int i = 0; i < d_; ++i) projection += (x[i] - origin[i]) * u[static_cast<std::size_t>(i)];
            keys_[static_cast<std::size_t>(position_of_[j])] = {projection, static_cast<int>(j)};
        }
    });
    // A turn by a small angle leaves the last order nearly sorted: few keys lie below the largest key
    // before them, and only those are moved, each down to its place past the larger keys (the keys in
    // between are in order already). They are found chunk by chunk side by side: the chunks' largest
    // keys, the largest before each chunk, then each chunk's keys below the largest before them. A
    // wide turn leaves many, and then, as at first, the keys are sorted afresh. Either way the order
    // is the one order of the projections and indices, a strict total order, whatever the threads.
    bool sort_afresh = !ordered_;
    std::vector<std::vector<std::size_t>> late(split.chunks());
    if (!sort_afresh) {
        std::vector<std::pair<double, int>> largest(split.chunks());
        ForEachIndex(split.chunks(), n_ >= kSideBySidePoints, [&](std::size_t chunk) {
            largest[chunk] = *std::max_element(keys_.begin() + static_cast<std::ptrdiff_t>(split.begin(chunk)),
                                               keys_.begin() + static_cast<std::ptrdiff_t>(split.end(chunk)));
        });
        std::vector<char> crowded(split.chunks(), 0);
        ForEachIndex(split.chunks(), n_ >= kSideBySidePoints, [&](std::size_t chunk) {
            std::pair<double, int> before = chunk == 0 ? keys_[0] : largest[0];
            for (std::size_t c = 1; c < chunk; ++c) before = std::max(before, largest[c]);
            const std::size_t most = (split.end(chunk) - split.begin(chunk)) / kLateShare + 16;
            for (std::size_t p = split.begin(chunk); p < split.end(chunk) && !crowded[chunk]; ++p) {
                if (keys_[p] < before) {
                    late[chunk].push_back(p);
                    crowded[chunk] = late[chunk].size() > most;
                } else {
                    before = keys_[p];
                }
            }
        });
        sort_afresh = std::find(crowded.begin(), crowded.end(), 1) != crowded.end();
    }
    if (!sort_afresh) {
        std::size_t moves = 0;
        const std::size_t budget = kInsertionMovesPerPoint * keys_.size() + 1024;
        for (std::size_t chunk = 0; chunk < late.size() && moves <= budget; ++chunk) {
            for (const std::size_t p : late[chunk]) {
                const std::pair<double, int> key = keys_[p];
                std::size_t q = p;
                for (; q > 0 && key < keys_[q - 1]; --q, ++moves) keys_[q] = keys_[q - 1];
                keys_[q] = key;
            }
        }
        sort_afresh = moves > budget;
    }
    if (sort_afresh) {
        if (n_ >= kSideBySidePoints) {
            tbb::parallel_sort(keys_.begin(), keys_.end());
        } else {
            std::sort(keys_.begin(), keys_.end());
        }
    }
    ordered_ = true;
    ForEachIndex(split.chunks(), n_ >= kSideBySidePoints, [&](std::size_t chunk) {
        for (std::size_t p = split.begin(chunk); p < split.end(chunk); ++p) {
            order_[p] = keys_[p].second;
            position_of_[static_cast<std::size_t>(keys_[p].second)] = static_cast<int>(p);
        }
    });
}

double FaceReader::Lean(int a, int b, const Vector& u) const {
    const double* x = oracle_.point(a);
    const double* y = oracle_.point(b);
    double along = 0.0;
    double squares = 0.0;
    for (int i = 0; i < d_; ++i) {
        const double delta = y[i] - x[i];
        along += delta * u[static_cast<std::size_t>(i)];
        squares += delta * delta;
    }
    return squares > 0.0 ? std::fabs(along) / std::sqrt(squares) : 0.0;
}

RegionFace FaceReader::Read(const Vector& normal, const std::vector<TiedPair>& ties) {
    limits_.Poll();

    if (static_cast<int>(normal.size()) != d_ || !(Length(normal) > 0.0)) {
        throw SolveError("a face needs a normal of " + std::to_string(d_) + " entries, not all zero");
    }
    // The normal orthogonal to the differences of the points known to tie.
    std::vector<Vector> tie_span;
    for (const TiedPair& tie : ties) Widen(tie_span, Minus(oracle_.point(tie.second), oracle_.point(tie.first), d_));
    Vector u(normal);
    Orthogonalise(u, tie_span);
    if (!(Length(u) > kNewDirection * Length(normal))) {
        throw SolveError("the points said to tie along a face's normal span every direction");
    }
    u = Unit(std::move(u));
    Order(u);

    // Ties matter where the weights differ: among the weighted positions, and below them as far as a
    // run of ties reaches down from the first. Only projections closer than the cloud's spread times
    // kCloseProjections are checked: far above their roundings and kTieLean.
    UnsetVector<char> tied = ClearFlags(static_cast<std::size_t>(std::max(n_ - 1, 0)), chunk_);
    const double close = kCloseProjections * spread_;
    const auto ties_next = [&](int p) {
        if (keys_[static_cast<std::size_t>(p + 1)].first - keys_[static_cast<std::size_t>(p)].first > close) return false;
        return Lean(order_[static_cast<std::size_t>(p)], order_[static_cast<std::size_t>(p + 1)], u) <= kTieLean;
    };
    const int weighted = FirstWeighted();
    // Each position's tie with the next is its own: the positions are checked chunk by chunk side by side.
    const int scanned = std::max(weighted - 1, 0);
    const FixedChunks scan{static_cast<std::size_t>(std::max(n_ - 1 - scanned, 0)), chunk_};
    ForEachIndex(scan.chunks(), n_ >= kSideBySidePoints, [&](std::size_t chunk) {
        for (std::size_t at = scan.begin(chunk); at < scan.end(chunk); ++at) {
            const int p = scanned + static_cast<int>(at);
            tied[static_cast<std::size_t>(p)] = ties_next(p);
        }
    });
    for (int p = weighted - 2; p >= 0 && tied[static_cast<std::size_t>(p + 1)]; --p) tied[static_cast<std::size_t>(p)] = ties_next(p);
    for (const TiedPair& tie : ties) {
        const auto [low, high] = std::minmax(position_of_[static_cast<std::size_t>(tie.first)],
                                             position_of_[static_cast<std::size_t>(tie.second)]);
        for (int p = low; p < high; ++p) tied[static_cast<std::size_t>(p)] = 1;
    }
    // The positions from the start of the run of ties that holds the first weighted one: below them
    // every weight is 0 and no tie matters.
    int relevant = std::min(weighted, n_ - 1);
    while (relevant > 0 && tied[static_cast<std::size_t>(relevant - 1)]) --relevant;

    RegionFace face;
    face.normal_ = u;
    face.base_.assign(static_cast<std::size_t>(d_), 0.0);
    // The blocks: the runs of tied positions from `relevant` on whose weights differ, found chunk by
    // chunk side by side (each chunk takes the runs that begin in it), joined in position order.
    const FixedChunks runs{static_cast<std::size_t>(n_ - relevant), chunk_};
    std::vector<std::vector<std::pair<int, int>>> chunk_blocks(runs.chunks());  // first and last position
    ForEachIndex(runs.chunks(), n_ >= kSideBySidePoints, [&](std::size_t chunk) {
        int start = relevant + static_cast<int>(runs.begin(chunk));
        const int stop = relevant + static_cast<int>(runs.end(chunk));
        // A run begun in an earlier chunk is that chunk's.
        while (start < stop && start > relevant && tied[static_cast<std::size_t>(start - 1)]) ++start;
        while (start < stop) {
            int end = start;
            while (end + 1 < n_ && tied[static_cast<std::size_t>(end)]) ++end;
            if (end > start && WeightAt(start) != WeightAt(end)) chunk_blocks[chunk].emplace_back(start, end);
            start = end + 1;
        }
    });
    std::vector<std::pair<int, int>> block_runs;
    for (const auto& blocks : chunk_blocks) block_runs.insert(block_runs.end(), blocks.begin(), blocks.end());
    const auto in_block = [&](int p) {
        const bool in_run = (p > 0 && tied[static_cast<std::size_t>(p - 1)]) || (p + 1 < n_ && tied[static_cast<std::size_t>(p)]);
        if (!in_run || block_runs.empty()) return false;
        const auto after = std::upper_bound(block_runs.begin(), block_runs.end(), std::pair<int, int>{p, n_});
        return after != block_runs.begin() && p <= std::prev(after)->second;
    };
    // The weights and weighted projections (the support) of every point, and the weighted points
    // outside the blocks (the base), summed in the points' own order, chunk by chunk side by side:
    // read one after another, the points stream from memory, where taken in the order of their
    // projections each would be a miss of the cache. The chunks' sums, kept in each task's own
    // variables (records side by side would share cache lines), are combined in chunk order, so the
    // face is the same for any count of threads.
    struct ChunkSums {
        double support = 0.0;
        double weight_sum = 0.0;
        Vector base;
    };
    const double* origin = oracle_.point(0);
    const FixedChunks points{static_cast<std::size_t>(n_), chunk_};
    std::vector<ChunkSums> sums(points.chunks());
    ForEachIndex(points.chunks(), n_ >= kSideBySidePoints, [&](std::size_t chunk) {
        double chunk_support = 0.0;
        double chunk_weight = 0.0;
        Vector base(static_cast<std::size_t>(d_), 0.0);
        for (std::size_t j = points.begin(chunk); j < points.end(chunk); ++j) {
            if (j + kLookAhead < points.end(chunk)) PrefetchWeightAt(position_of_[j + kLookAhead]);
            const int p = position_of_[j];
            const double w = WeightAtAny(p);
            if (w == 0.0) continue;
            const double* x = oracle_.point(static_cast<int>(j));
            double projection = 0.0;
            for (int i = 0; i < d_; ++i) projection += (x[i] - origin[i]) * u[static_cast<std::size_t>(i)];
            chunk_support += w * projection;
            chunk_weight += w;
            if (in_block(p)) continue;
            for (int i = 0; i < d_; ++i) base[static_cast<std::size_t>(i)] += w * x[i];
        }
        sums[chunk] = ChunkSums{chunk_support, chunk_weight, std::move(base)};
    });
    double support = 0.0;
    double weight_sum = 0.0;
    double extent = 0.0;
    double offset_scale = 0.0;
    for (const ChunkSums& own : sums) {
        support += own.support;
        weight_sum += own.weight_sum;
        for (int i = 0; i < d_; ++i) face.base_[static_cast<std::size_t>(i)] += own.base[static_cast<std::size_t>(i)];
    }
    for (const auto& [start, end] : block_runs) {
        FaceBlock block;
        const double* first = PointAt(start);
        double block_weight = 0.0;
        double reach = 0.0;
        for (int p = start; p <= end; ++p) {
            block.points.push_back(order_[static_cast<std::size_t>(p)]);
            block.weights.push_back(WeightAt(p));
            block_weight += WeightAt(p);
            const Vector from_first = Minus(PointAt(p), first, d_);
            block.offsets.insert(block.offsets.end(), from_first.begin(), from_first.end());
            reach = std::max(reach, Length(from_first));
            if (p > start) Widen(face.span_, Minus(PointAt(p), PointAt(p - 1), d_));
        }
        for (int i = 0; i < d_; ++i) face.base_[static_cast<std::size_t>(i)] += block_weight * first[i];
        extent += (block.weights.back() - block.weights.front()) * reach;
        offset_scale += block_weight * reach;
        face.blocks_.push_back(std::move(block));
    }
    // The projections were taken from point 0, and the weights sum to 1 up to their rounding.
    face.h_ = -(support + weight_sum * Dot(u, Vector(oracle_.point(0), oracle_.point(0) + d_)));
    face.face_dimension_ = static_cast<int>(face.span_.size());
    face.corner_tolerance_ =
        std::max(kCornerShare * extent, 16 * std::numeric_limits<double>::epsilon() * offset_scale);
    face.order_ = CopySideBySide(order_, chunk_);
    face.tied_ = std::move(tied);
    return face;
}

std::optional<RegionFace> FaceReader::Turn(const RegionFace& face, const Vector& towards) {
    limits_.Poll();
    const Vector& u = face.normal_;
    Vector v(towards);
    Orthogonalise(v, {u});
    if (!(Length(v) > kNewDirection * Length(towards))) throw SolveError("a face turns only towards a direction across its normal");
    v = Unit(std::move(v));
    if (face.whole()) return std::nullopt;
    const double* origin = oracle_.point(0);
    const auto projection = [&](int point, const Vector& w) {
        const double* x = oracle_.point(point);
        double p = 0.0;
        for (int i = 0; i < d_; ++i) p += (x[i] - origin[i]) * w[static_cast<std::size_t>(i)];
        return p;
    };

    // The order at the start of the turn: the face's, each run of tied points ordered along v. The
    // pairs still tied along v (the part of the face the turn is about) stay tied through the turn;
    // `still_tied` marks them by position.
    UnsetVector<int> order = CopySideBySide(face.order_, chunk_);
    UnsetVector<char> still_tied = ClearFlags(static_cast<std::size_t>(std::max(n_ - 1, 0)), chunk_);
    std::vector<TiedPair> ties;
    // The runs of tied positions begin where a tie follows none: found chunk by chunk side by side
    // (they are few), then each ordered along v in turn.
    const FixedChunks tie_scan{face.tied_.size(), chunk_};
    std::vector<std::vector<int>> chunk_run_starts(tie_scan.chunks());
    ForEachIndex(tie_scan.chunks(), n_ >= kSideBySidePoints, [&](std::size_t chunk) {
        for (std::size_t p = tie_scan.begin(chunk); p < tie_scan.end(chunk); ++p) {
            if (face.tied_[p] && (p == 0 || !face.tied_[p - 1])) chunk_run_starts[chunk].push_back(static_cast<int>(p));
        }
    });
    for (const std::vector<int>& run_starts : chunk_run_starts) {
        for (const int start : run_starts) {
            int end = start;
            while (end + 1 < n_ && face.tied_[static_cast<std::size_t>(end)]) ++end;
            std::vector<std::pair<double, int>> along;
            for (int p = start; p <= end; ++p) along.emplace_back(projection(order[static_cast<std::size_t>(p)], v), order[static_cast<std::size_t>(p)]);
            std::sort(along.begin(), along.end());
            for (int p = start; p <= end; ++p) order[static_cast<std::size_t>(p)] = along[static_cast<std::size_t>(p - start)].second;
            for (int p = start; p < end; ++p) {
                const int a = order[static_cast<std::size_t>(p)];
                const int b = order[static_cast<std::size_t>(p + 1)];
                if (Lean(a, b, v) <= kStillTiedLean) {
                    ties.emplace_back(a, b);
                    still_tied[static_cast<std::size_t>(p)] = 1;
                }
            }
        }
    }

    // Turning by the angle theta, the points x_a before x_b meet where cos(theta) du + sin(theta) dv = 0
    // for du = (x_b - x_a) . u > 0 and dv = (x_b - x_a) . v: at theta = atan2(1, -dv / du), the sooner the
    // larger -dv / du (the pair's "pace"). Points tied from the start never part; none meet past a half
    // turn.
    constexpr double kNever = -std::numeric_limits<double>::infinity();
    const auto pace = [&](int pa, int pb) {
        const double* x = oracle_.point(order[static_cast<std::size_t>(pa)]);
        const double* y = oracle_.point(order[static_cast<std::size_t>(pb)]);
        double du = 0.0;
        double dv = 0.0;
        for (int i = 0; i < d_; ++i) {
            du += (y[i] - x[i]) * u[static_cast<std::size_t>(i)];
            dv += (y[i] - x[i]) * v[static_cast<std::size_t>(i)];
        }
        return du > 0.0 ? -dv / du : kNever;
    };
    const auto along_u = [&](int position) { return projection(order[static_cast<std::size_t>(position)], u); };

    // Points of equal weight may pass each other without changing any weighted mean, and so may the
    // points of a block of the face; so the positions fall into units (a block, or a run of equal
    // weights between blocks) and only the first meeting of two consecutive units counts: of the top
    // points of the lower unit and the bottom points of the upper, in windows that double until no pair
    // outside them could meet sooner (a pair apart by g along u, and at most the cloud's spread along
    // v, has a pace of at most spread / g). Below the weighted positions all weights are 0: one unit,
    // unless a block reaches down into it.
    // The units, from the runs of points still tied (a run of a single position where nothing ties): a
    // block is a unit of its own, and consecutive other runs of one weight make one unit. The weights
    // ascend with the positions, so a run that is no block has one weight, and a unit begins where a
    // run begins after a change of weight, or where the run or the one before it is a block. Where the
    // units begin is found chunk by chunk side by side: counted, then written in order, with n at the
    // end. Units that begin at different positions hold different runs: no pair of points of two
    // units is tied through the turn.
    const auto block = [&](int start, int end) { return WeightAt(start) != WeightAt(end); };
    const auto begins_unit = [&](int p) {
        if (p == 0) return true;
        if (still_tied[static_cast<std::size_t>(p - 1)]) return false;
        if (WeightAt(p - 1) != WeightAt(p)) return true;
        int end = p;
        while (end + 1 < n_ && still_tied[static_cast<std::size_t>(end)]) ++end;
        int start_before = p - 1;
        while (start_before > 0 && still_tied[static_cast<std::size_t>(start_before - 1)]) --start_before;
        return block(p, end) || block(start_before, p - 1);
    };
    const FixedChunks positions{static_cast<std::size_t>(n_), chunk_};
    std::vector<std::size_t> first_unit(positions.chunks() + 1, 0);
    ForEachIndex(positions.chunks(), n_ >= kSideBySidePoints, [&](std::size_t chunk) {
        for (std::size_t p = positions.begin(chunk); p < positions.end(chunk); ++p) first_unit[chunk + 1] += begins_unit(static_cast<int>(p));
    });
    for (std::size_t chunk = 0; chunk < positions.chunks(); ++chunk) first_unit[chunk + 1] += first_unit[chunk];
    std::vector<int> unit_starts(first_unit.back() + 1, n_);
    ForEachIndex(positions.chunks(), n_ >= kSideBySidePoints, [&](std::size_t chunk) {
        std::size_t unit = first_unit[chunk];
        for (std::size_t p = positions.begin(chunk); p < positions.end(chunk); ++p) {
            if (begins_unit(static_cast<int>(p))) unit_starts[unit++] = static_cast<int>(p);
        }
    });
    const std::size_t unit_count = unit_starts.size() - 1;
    // The pairs of consecutive units are searched chunk by chunk side by side, each chunk with the
    // fastest meeting it has found so far (no faster than the fastest of all, so it passes over no pair
    // that could meet first); the chunks' meetings, joined in chunk order, are the meetings a search of
    // every pair in order would keep near the fastest.
    struct Meetings {
        double fastest = kNever;
        std::vector<std::pair<double, std::pair<int, int>>> found;
    };
    const std::size_t unit_pairs = unit_count == 0 ? 0 : unit_count - 1;
    const FixedChunks pairs{unit_pairs, chunk_};
    std::vector<Meetings> chunk_meetings(pairs.chunks());
    ForEachIndex(pairs.chunks(), unit_pairs >= static_cast<std::size_t>(kSideBySidePoints), [&](std::size_t chunk) {
        Meetings& own = chunk_meetings[chunk];
        const auto consider = [&](int pa, int pb) {
            const double a = pace(pa, pb);
            if (!(a > kNever) || a < own.fastest - kSameAngle * std::fabs(own.fastest)) return;
            own.fastest = std::max(own.fastest, a);
            own.found.push_back({a, {pa, pb}});
        };
        for (std::size_t unit = pairs.begin(chunk); unit < pairs.end(chunk); ++unit) {
            if (unit + kLookAhead < pairs.end(chunk)) {
                // The two points on either side of a later pair's boundary, which its first pace reads.
                const int boundary = unit_starts[unit + kLookAhead + 1];
                __builtin_prefetch(oracle_.point(order[static_cast<std::size_t>(boundary - 1)]));
                __builtin_prefetch(oracle_.point(order[static_cast<std::size_t>(boundary)]));
            }
            const int low = unit_starts[unit];
            const int high = unit_starts[unit + 1];
            const int low_end = high - 1;
            const int high_end = unit_starts[unit + 2] - 1;
            for (int k = 1;; k *= 2) {
                const int from = std::max(low, low_end - k + 1);
                const int to = std::min(high_end, high + k - 1);
                for (int pa = from; pa <= low_end; ++pa) {
                    for (int pb = high; pb <= to; ++pb) {
                        if (k == 1 || pa < low_end - k / 2 + 1 || pb > high + k / 2 - 1) consider(pa, pb);
                    }
                }
                if (from == low && to == high_end) break;
                double gap = std::numeric_limits<double>::infinity();
                if (from > low) gap = std::min(gap, along_u(high) - along_u(from - 1));
                if (to < high_end) gap = std::min(gap, along_u(to + 1) - along_u(low_end));
                if (gap > 0.0 && spread_ / gap < own.fastest) break;
            }
        }
    });
    double fastest = kNever;
    for (const Meetings& own : chunk_meetings) fastest = std::max(fastest, own.fastest);
    if (!(fastest > kNever)) return std::nullopt;
    std::vector<std::pair<double, std::pair<int, int>>> meetings;
    for (const Meetings& own : chunk_meetings) meetings.insert(meetings.end(), own.found.begin(), own.found.end());
    const double first = std::atan2(1.0, fastest);
    for (const auto& [a, pair] : meetings) {
        if (std::atan2(1.0, a) <= first * (1.0 + kSameAngle)) {
            ties.emplace_back(order[static_cast<std::size_t>(pair.first)], order[static_cast<std::size_t>(pair.second)]);
        }
    }
    Vector turned(static_cast<std::size_t>(d_));
    for (std::size_t i = 0; i < turned.size(); ++i) turned[i] = std::cos(first) * u[i] + std::sin(first) * v[i];
    return Read(turned, ties);
}

Vector RegionFace::Offset(const Vector& t, const Vector& then) const {
    const std::size_t d = normal_.size();
    // Along t tipped by a hair towards `then`: points that tie along t (their difference orthogonal to
    // it to a few roundings) come in order along `then`, others as along t.
    Vector direction(t);
    if (!then.empty()) {
        for (std::size_t i = 0; i < d; ++i) direction[i] += kTieBreak * then[i];
    }
    Vector offset(d, 0.0);
    // A point's projection, its index (the tie-break) and its place in the block.
    struct Along {
        double projection;
        int point;
        std::size_t place;
        bool operator<(const Along& other) const {
            return projection < other.projection || (projection == other.projection && point < other.point);
        }
    };
    std::vector<Along> along;
    for (const FaceBlock& block : blocks_) {
        along.clear();
        for (std::size_t k = 0; k < block.points.size(); ++k) {
            along.push_back({DotN(&block.offsets[k * d], direction.data(), static_cast<int>(d)), block.points[k], k});
        }
        // Ascending projections with ascending weights, ties by point index; within a run of equal
        // weights only which points fall into it counts, so the runs are selected, not sorted, when
        // there are few.
        std::vector<std::size_t> run_starts = {0};
        for (std::size_t q = 1; q < block.weights.size(); ++q) {
            if (block.weights[q] != block.weights[q - 1]) run_starts.push_back(q);
        }
        if (run_starts.size() * kSelectedRunsShare < along.size()) {
            for (std::size_t r = 1; r < run_starts.size(); ++r) {
                std::nth_element(along.begin() + static_cast<std::ptrdiff_t>(run_starts[r - 1]),
                                 along.begin() + static_cast<std::ptrdiff_t>(run_starts[r]), along.end());
            }
        } else {
            std::sort(along.begin(), along.end());
        }
        for (std::size_t q = 0; q < along.size(); ++q) {
            if (block.weights[q] == 0.0) continue;
            const double* x = &block.offsets[along[q].place * d];
            for (std::size_t i = 0; i < d; ++i) offset[i] += block.weights[q] * x[i];
        }
    }
    return offset;
}

bool RegionFace::whole() const { return std::find(tied_.begin(), tied_.end(), 0) == tied_.end(); }

Vector RegionFace::Farthest(const Vector& t) const {
    Vector point = Offset(t);
    for (std::size_t i = 0; i < point.size(); ++i) point[i] += base_[i];
    return point;
}

std::vector<double> RegionFace::Corners() const {
    if (!corners_) corners_ = CornersOnce();
    return *corners_;
}

std::vector<double> RegionFace::CornersOnce() const {
    const int d = dimension();
    if (d == 3) return PolygonCorners();
    if (d != 2) return {};
    // Counter-clockwise round the region: from the end farthest against the normal turned a quarter to
    // the left to the end farthest along it.
    const Vector left = {-normal_[1], normal_[0]};
    const Vector from = Farthest({-left[0], -left[1]});
    const Vector to = Farthest(left);
    std::vector<double> corners(from);
    if (Dot(Vector{to[0] - from[0], to[1] - from[1]}, left) > corner_tolerance_) corners.insert(corners.end(), to.begin(), to.end());
    return corners;
}

// The polygon of a face in space from its support function in the face's plane: three corners found
// along directions a third of a turn apart, then, between two consecutive corners that differ, the
// corner farthest along the outward normal of the chord between them, until every chord is an edge.
// Directions are taken counter-clockwise seen from outside, so the corners come in that order.
std::vector<double> RegionFace::PolygonCorners() const {
    const Vector& u = normal_;
    // e1 across u from the axis least along it, e2 = u x e1: (e1, e2, u) is right-handed.
    std::size_t axis = 0;
    for (std::size_t i = 1; i < 3; ++i) {
        if (std::fabs(u[i]) < std::fabs(u[axis])) axis = i;
    }
    Vector e1(3, 0.0);
    e1[axis] = 1.0;
    Orthogonalise(e1, {u});
    e1 = Unit(std::move(e1));
    const Vector e2 = {u[1] * e1[2] - u[2] * e1[1], u[2] * e1[0] - u[0] * e1[2], u[0] * e1[1] - u[1] * e1[0]};
    const auto in_plane = [&](double a, double b) {
        return Vector{a * e1[0] + b * e2[0], a * e1[1] + b * e2[1], a * e1[2] + b * e2[2]};
    };
    // A corner by its offset and its coordinates (x along e1, y along e2) in the plane.
    struct Corner {
        Vector offset;
        double x;
        double y;
    };
    // Along t, and where points tie along t, along t turned a quarter counter-clockwise: a corner,
    // never a point inside an edge of normal t.
    const auto corner_along = [&](const Vector& t) {
        Vector offset = Offset(t, {u[1] * t[2] - u[2] * t[1], u[2] * t[0] - u[0] * t[2], u[0] * t[1] - u[1] * t[0]});
        const double x = Dot(offset, e1);
        const double y = Dot(offset, e2);
        return Corner{std::move(offset), x, y};
    };
    std::vector<Corner> ring;
    for (int k = 0; k < 3; ++k) {
        const double angle = 2.0 * M_PI * k / 3.0;
        ring.push_back(corner_along(in_plane(std::cos(angle), std::sin(angle))));
    }
    const auto distinct = [this](const Corner& a, const Corner& b) {
        return std::hypot(b.x - a.x, b.y - a.y) > corner_tolerance_;
    };
    // Walk the ring, inserting between each corner and the next until the chord to it is an edge.
    std::size_t block_points = 1;
    for (const FaceBlock& block : blocks_) block_points += block.points.size();
    const int most_steps = static_cast<int>(std::clamp(kCornerWork / static_cast<double>(block_points), 16.0,
                                                       static_cast<double>(kMostCornerSteps)));
    int steps = 0;
    for (std::size_t k = 0; k < ring.size() && steps < most_steps;) {
        const Corner& a = ring[k];
        const Corner& b = ring[(k + 1) % ring.size()];
        if (!distinct(a, b)) {
            ++k;
            continue;
        }
        // The chord from a to b turned clockwise a quarter: outward for a counter-clockwise ring.
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double length = std::hypot(dx, dy);
        const double mx = dy / length;
        const double my = -dx / length;
        Corner c = corner_along(in_plane(mx, my));
        ++steps;
        if (mx * (c.x - a.x) + my * (c.y - a.y) > corner_tolerance_) {
            ring.insert(ring.begin() + static_cast<std::ptrdiff_t>(k + 1), std::move(c));
        } else {
            ++k;
        }
    }
    std::vector<double> corners;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const Corner& c = ring[k];
        if (k > 0 && !distinct(ring[k - 1], c)) continue;
        if (k + 1 == ring.size() && k > 0 && !distinct(c, ring.front())) continue;
        for (std::size_t i = 0; i < 3; ++i) corners.push_back(base_[i] + c.offset[i]);
    }
    return corners;
}

}  // namespace kelvani
