// What the steps of one walk list once and reuse: the table of the data points' rows, the positions of
// non-zero weight and of rises of the weight, whether every coordinate is finite, and, per thread, the
// arrays of the pair search.
// A WalkCloud and its copies share one workspace.
#pragma once

#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include <tbb/enumerable_thread_specific.h>

#include "engine/pair_search_buffers.h"

namespace kelvani {

template <typename S>
class WalkWorkspace {
public:
    // The coordinates of each data point by index, listed at the first call: `point(i)` gives row i.
    // The rows stay valid while the cloud's data are neither moved nor re-sorted.
    template <typename PointOf>
    const S* const* Rows(int point_count, const PointOf& point) {
        std::call_once(rows_listed_, [&] {
            rows_.resize(static_cast<std::size_t>(point_count));
            for (int i = 0; i < point_count; ++i) rows_[static_cast<std::size_t>(i)] = point(i);
        });
        return rows_.data();
    }

    // The positions whose weight is not zero, ascending, listed at the first call.
    const std::vector<int>& NonZeroWeightPositions(const std::vector<float>& weights) {
        std::call_once(weights_listed_, [&] {
            for (std::size_t i = 0; i < weights.size(); ++i) {
                if (weights[i] != 0.0f) nonzero_weight_positions_.push_back(static_cast<int>(i));
            }
        });
        return nonzero_weight_positions_;
    }

    // The positions j >= 1 where the weight rises, weights[j] > weights[j - 1] (no NaN does), ascending,
    // listed at the first call.
    const std::vector<int>& WeightRises(const std::vector<float>& weights) {
        std::call_once(rises_listed_, [&] {
            for (std::size_t j = 1; j < weights.size(); ++j) {
                if (weights[j] > weights[j - 1]) weight_rises_.push_back(static_cast<int>(j));
            }
        });
        return weight_rises_;
    }

    // Whether the `dimension` coordinates of every row point(0) ... point(point_count - 1) are finite,
    // found at the first call.
    template <typename PointOf>
    bool AllCoordinatesFinite(int point_count, int dimension, const PointOf& point) {
        std::call_once(finiteness_found_, [&] {
            for (int i = 0; i < point_count && all_finite_; ++i) {
                const S* x = point(i);
                for (int j = 0; j < dimension; ++j) all_finite_ = all_finite_ && std::isfinite(x[j]);
            }
        });
        return all_finite_;
    }

    // This thread's pair-search arrays. A search that starts parallel work while it holds them must
    // wait for it in isolation (tbb::this_task_arena::isolate), or another search could be run on the
    // same thread inside the wait and overwrite them.
    PairSearchBuffers& LocalPairSearchBuffers() { return pair_search_.local(); }

private:
    std::once_flag rows_listed_;
    std::vector<const S*> rows_;
    std::once_flag weights_listed_;
    std::vector<int> nonzero_weight_positions_;
    std::once_flag rises_listed_;
    std::vector<int> weight_rises_;
    std::once_flag finiteness_found_;
    bool all_finite_ = true;
    tbb::enumerable_thread_specific<PairSearchBuffers> pair_search_;
};

}  // namespace kelvani
