// What the steps of one walk list once and reuse: the table of the data points' rows, the positions of
// non-zero weight, the weight's tie groups, whether every coordinate is finite, the arrays of the pair
// search (one set per thread), and the storage that candidate passes build their neighbours in.
// A WalkCloud and its copies share one workspace.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include <tbb/enumerable_thread_specific.h>

#include "engine/walk/candidate_slots.h"
#include "engine/walk/pair_search/pair_search_buffers.h"
#include "engine/walk/pair_search/critical_pair_order.h"

namespace kelvani {

// The positions 0 ... n-1 cut into groups at every rise of the weight: the positions j >= 1 with
// weights[j] > weights[j - 1] (never next to a NaN weight, which compares false), ascending, and the
// groups they start, each a tie group of free positions.
struct WeightTies {
    std::vector<int> rises;
    std::vector<PositionGroup> groups;

    // The index of the group that holds `position`.
    std::size_t GroupOf(int position) const {
        return static_cast<std::size_t>(std::upper_bound(rises.begin(), rises.end(), position) - rises.begin());
    }
};

class WalkWorkspace {
public:
    // The coordinates of each data point by index, listed at the first call: `point(i)` gives row i.
    // The rows stay valid while the cloud's data are neither moved nor re-sorted.
    template <typename PointOf>
    const float* const* Rows(int point_count, const PointOf& point) {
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

    // The tie groups of all positions, listed at the first call.
    const WeightTies& Ties(const std::vector<float>& weights) {
        std::call_once(ties_listed_, [&] {
            int group_start = 0;
            for (std::size_t j = 1; j < weights.size(); ++j) {
                if (weights[j] > weights[j - 1]) {
                    ties_.rises.push_back(static_cast<int>(j));
                    ties_.groups.push_back(PositionGroup{group_start, static_cast<int>(j) - 1, false});
                    group_start = static_cast<int>(j);
                }
            }
            if (!weights.empty()) {
                ties_.groups.push_back(PositionGroup{group_start, static_cast<int>(weights.size()) - 1, false});
            }
        });
        return ties_;
    }

    // Whether the `dimension` coordinates of every row point(0) ... point(point_count - 1) are finite,
    // found at the first call.
    template <typename PointOf>
    bool AllCoordinatesFinite(int point_count, int dimension, const PointOf& point) {
        std::call_once(finiteness_found_, [&] {
            for (int i = 0; i < point_count && all_finite_; ++i) {
                const float* x = point(i);
                for (int j = 0; j < dimension; ++j) all_finite_ = all_finite_ && std::isfinite(x[j]);
            }
        });
        return all_finite_;
    }

    // This thread's pair-search arrays. A search that starts parallel work while it holds them must
    // wait for it in isolation (tbb::this_task_arena::isolate), or another search could be run on the
    // same thread inside the wait and overwrite them.
    PairSearchBuffers& LocalPairSearchBuffers() { return pair_search_.local(); }

    // The candidate slot sets that the passes over this cloud take and give back.
    CandidateSlotPool<float>& CandidateSlotSets() { return candidate_slots_; }

private:
    std::once_flag rows_listed_;
    std::vector<const float*> rows_;
    std::once_flag weights_listed_;
    std::vector<int> nonzero_weight_positions_;
    std::once_flag ties_listed_;
    WeightTies ties_;
    std::once_flag finiteness_found_;
    bool all_finite_ = true;
    tbb::enumerable_thread_specific<PairSearchBuffers> pair_search_;
    CandidateSlotPool<float> candidate_slots_;
};

}  // namespace kelvani
