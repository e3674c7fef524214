// The region's support function, and a vertex that attains it, by one selection of the projections.
//
// D is the hull of the weighted means sum_i w[i] x[pi(i)] over all orderings pi. For a direction y the
// smallest a . y over D pairs the largest weight with the smallest projection x_j . y, the next largest
// with the next, and so on (the rearrangement inequality), so one ordering of the projections gives
// both the minimum and a vertex of D where it is attained. Only the ranks that carry weight need an
// order, and inside a run of equal weights only which points fall into the run matters: the oracle
// selects the weighted ranks and orders only across runs.
//
// The oracle reads the points in place, in double precision, and sees every coordinate divided by its
// column's scale (a power of two, so no digit changes): the direction is divided by the scales before it
// is projected on, and the vertex after it is summed, which gives the same numbers, bit for bit, as
// projecting on scaled copies of the points would, without a copy.
//
// Projections are ranked by value, then by point index: a strict total order, so the vertex is the same
// whatever the number of threads. Weights that change at many ranks (ECH, ECH*) take a radix order of
// every rank by keys that stand in for the projections (16 bytes a point on small clouds, at most 12 on
// large ones); large clouds of few runs of equal weights (zonoid) are counted bucket by bucket of the
// projections' range as they are projected, summed in a second pass over the points that forms each
// projection again (no buffer a point), and only the buckets that hold the end of a run are ordered;
// large clouds of few
// weighted ranks (geometrical) select each chunk's smallest as they project it, and keep those as the
// call's neighbourhood, which answers nearby directions without a pass over the rest. Projections,
// orders and sums run side by side on large clouds, in fixed chunks whose partial results are combined
// in chunk order. The value is the summed vertex's projection.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/region/exact_weights.h"
#include "engine/region/ranked_projection.h"
#include "engine/region/support_function.h"
#include "engine/region/unfilled_buffer.h"
#include "engine/region/unset_vector.h"

namespace kelvani {

class SupportOracle : public SupportFunction {
public:
    // `points`: n points of d coordinates, point-major, finite, read in place for the oracle's life.
    // `scales`: d powers of two; the oracle's region is that of the points a / scales (coordinatewise).
    // `ascending_weights`: n weights summing to 1, ascending, taken over as the oracle's rank weights.
    // Projections and sums are formed in double precision.
    SupportOracle(int d, const double* points, std::vector<double> scales, RisingWeights ascending_weights);

    // About the bytes the oracle's own buffers take at most for these weights, one per point (its points
    // and the weights it takes over not counted): the projections, or their keys, and their order.
    static std::size_t BufferBytes(const RisingWeights& ascending_weights);

    int dimension() const override { return d_; }
    int size() const { return n_; }
    // Point j as given, before the division by the scales.
    const double* point(int j) const { return &points_[static_cast<std::size_t>(j) * static_cast<std::size_t>(d_)]; }
    const std::vector<double>& scales() const { return scales_; }
    // The largest Euclidean norm of a scaled data point (0 for a cloud at the origin).
    double radius() const override { return radius_; }
    // Calls of Lowest so far (each a pass over every point), and of LowestNear that it answered.
    int calls() const { return calls_; }
    int near_calls() const override { return near_calls_; }
    // The n weights it was built with, ascending (the zeros it dropped not held), written side by side.
    RisingWeights AscendingWeights() const;
    // The weight of each rank that carries weight, largest first: rank r (the r-th smallest projection
    // in Lowest) weighs rank_weights()[r], every rank past them nothing.
    const UnsetVector<double>& rank_weights() const { return rank_weights_; }

    // min over D of a . y for y of d entries; writes a vertex of D that attains it into `vertex` (d
    // entries). Uses the oracle's own buffers: one caller at a time.
    double Lowest(const double* y, double* vertex) override;

    // On the chunk selection's path (large clouds of few weighted ranks) a call of Lowest keeps each
    // chunk's k smallest projections along its direction as its neighbourhood (support_function.h);
    // every other path keeps none.
    Neighbourhood TakeNeighbourhood() override { return std::move(last_near_); }
    bool LowestNear(const Neighbourhood& near, const double* y, double* vertex, double& lowest) override;

private:
    using Ranked = RankedProjection;
    std::size_t count() const { return static_cast<std::size_t>(n_); }
    // Whether the passes over the points run side by side: on large clouds only, where the work
    // outweighs handing it out.
    bool SideBySide() const;
    // Projects every point on y / scales and keeps the projections' range, and the projections (with
    // their indices where they are ordered in place; on the radix paths only their keys, in records on
    // a small cloud; on the bucket path only their buckets' counts). The chunk selection projects as it
    // selects, so for it this only sets the direction.
    void Project(const double* y);
    // Point j's projection on the direction of the last Project, formed again with the same bits.
    double ProjectionOf(std::size_t j) const;
    // How the weighted ranks are found, fixed by the weights and n: a selection per run of equal
    // weights or one sort (small clouds), a radix order of keys (weights of many runs: kRadix on one
    // thread, kKeyRadix from the side-by-side size), buckets summed run by run (large clouds of few runs), each chunk's k smallest
    // (large clouds of few weighted ranks).
    enum class Path { kSelection, kRadix, kKeyRadix, kBuckets, kChunkSelection };
    // How many ranks carry weight, and whether their weights form at most kMaxSelectedRuns runs of
    // equal weights.
    struct WeightShape {
        std::size_t weighted = 0;
        bool few_runs = false;
    };
    static WeightShape ShapeOf(const double* ascending_weights, std::size_t n);
    // The weighted ranks of the held ascending weights, largest first, into rank_weights_ (in place
    // where most of them carry weight), and the ends of their runs when they are few.
    void TakeRankWeights(UnsetVector<double> held, const WeightShape& shape);
    static Path PathFor(std::size_t n, const WeightShape& shape);
    // The orders of the weighted ranks, which return where the order lies: ranked_ (kSelection),
    // bucketed_ (kChunkSelection, which projects as it selects), records_ or record_scratch_ (kRadix);
    // kKeyRadix sums each top bucket of its order as it is ordered (AddKeyOrderSums), kBuckets without
    // an order (AddBucketSums).
    const Ranked* SelectionOrder();
    const Ranked* ChunkSelectionOrder(const double* y);
    const std::uint64_t* KeyOrder();
    void AddKeyOrderSums(double* sums);
    void AddBucketSums(double* sums);
    // The buckets of kBuckets: equal widths over [low, high), a projection below low in the first and
    // one from high up in the last; never decreasing with the projection.
    struct BucketGrid {
        BucketGrid() = default;
        BucketGrid(double low, double high, std::size_t count);
        std::size_t operator()(double p) const {
            return static_cast<std::size_t>(std::min(std::max(0.0, (p - low) * scale), largest));
        }
        double low = 0.0;
        double scale = 0.0;
        double largest = 0.0;
        std::size_t buckets = 1;
    };
    std::size_t BucketCount() const;
    // Counts the projections of the last Project by bucket of `grid`, block by block, into counts_.
    void CountBuckets(const BucketGrid& grid);
    // Adds sum_r w[r] x[r] over `ranks` ranks from `first_rank`, the point of rank first_rank + r being
    // index_of(r), to sums[0..d), chunk by chunk; its buffers of d entries are as few as the ranks and
    // chunks allow (SumBuffersFor).
    template <typename IndexOf>
    void AddRankSums(std::size_t first_rank, std::size_t ranks, const IndexOf& index_of, double* sums) const;
    // The value from the sums of the weighted points along the last direction projected on (d entries at
    // `vertex`), and the vertex: the sums divided by the scales, in place.
    double Finish(double* vertex) const;
    // Keeps the neighbourhood of the last chunk selection along y: its `packed` candidates (the k
    // smallest first, in order) and the least projection a point not among them may have.
    void KeepNeighbourhood(const double* y, const Ranked* candidates, std::size_t packed, double beyond);

    int d_;
    int n_;
    const double* points_;
    std::vector<double> scales_;
    // y / scales, the direction Project projects on.
    std::vector<double> unscaled_direction_;
    double radius_ = 0.0;
    // The weight of each rank that carries weight, largest first: rank r holds the r-th smallest
    // projection.
    UnsetVector<double> rank_weights_;
    // Whether the rank weights form at most kMaxSelectedRuns runs of equal weights; then the ends of
    // the runs, ascending, the last rank_weights_.size() (empty otherwise).
    bool few_runs_ = false;
    std::vector<std::size_t> run_ends_;
    Path path_ = Path::kSelection;
    // The projections with their indices (kSelection). kBuckets keeps none (it forms them again as it
    // sums), kChunkSelection only each chunk's candidates.
    UnfilledBuffer<Ranked> ranked_;
    // The candidates of the chunk selection, or the points of the buckets that hold the end of a run.
    UnfilledBuffer<Ranked> bucketed_;
    // The radix paths' keys (key_radix_order.h). kKeyRadix: the keys by point index, and the records in
    // rank order up to the top bucket of the last weighted rank, at most 12 bytes a point. kRadix: the
    // records (key << 32 | index) and the second buffer of their passes, 16 bytes a point.
    UnfilledBuffer<std::uint32_t> keys_;
    UnfilledBuffer<std::uint64_t> records_;
    UnfilledBuffer<std::uint64_t> record_scratch_;
    // The counts of the radix paths; per bucket of kBuckets its first rank, the weight it adds its points
    // with, and its slot among the gathered buckets (kNoSlot if it is not gathered); per block and
    // gathered bucket the next place in bucketed_.
    static constexpr std::uint32_t kNoSlot = 0xffffffffu;
    struct GatheredBucket {
        std::size_t bucket;
        std::size_t first_place;
    };
    // kBuckets: the buckets of the last Project, and its counts per block (of whole chunks) and bucket.
    BucketGrid bucket_grid_;
    std::vector<std::uint32_t> counts_;
    // kKeyRadix: the sums of each top bucket of the last order, d a bucket.
    std::vector<double> bucket_sums_;
    std::vector<std::size_t> bucket_starts_;
    std::vector<double> bucket_weights_;
    std::vector<std::uint32_t> bucket_slots_;
    std::vector<GatheredBucket> gathered_;
    std::vector<std::size_t> places_;
    // The smallest and largest projection of the last Project, and of each of its chunks.
    double low_ = 0.0;
    double high_ = 0.0;
    std::vector<double> lows_;
    std::vector<double> highs_;
    // Per chunk of the last Project on the key radix path, its points outside the sample's range.
    std::vector<std::size_t> outside_;
    int calls_ = 0;
    int near_calls_ = 0;
    // The neighbourhood of the last call of Lowest; the last chunk selection's candidates, whose
    // smallest along the next direction bound its chunks; and LowestNear's buffer.
    Neighbourhood last_near_;
    std::vector<std::uint32_t> previous_candidates_;
    std::vector<Ranked> near_ranked_;
};

}  // namespace kelvani
