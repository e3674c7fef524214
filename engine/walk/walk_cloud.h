// The data a walk reads, by scalar type: the engine's own single-precision points, with their weights
// and positions. A cloud and its copies share a workspace that the walk's rotation steps reuse.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/walk/walk_workspace.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani {

template <typename S>
class WalkCloud;

// The engine's points as they stand (a view: the engine must outlive it and keep its data), with the
// engine's sizes and weights and the lists kept in the workspace that a cloud and its copies share.
template <>
class WalkCloud<float> {
public:
    explicit WalkCloud(const ProcessAg& engine) : engine_(&engine), workspace_(std::make_shared<WalkWorkspace>()) {}

    const ProcessAg& engine() const { return *engine_; }
    int dimension() const { return engine_->dimension; }
    int point_count() const { return engine_->point_count; }
    const std::vector<float>& weights() const { return engine_->weights; }
    // The coordinates of data point `index`, dimension() of them.
    const float* point(int index) const { return engine().data[static_cast<std::size_t>(index)].coordinates.data(); }
    // point(i) for every i, listed once: the coordinates must stay where they are meanwhile.
    const float* const* rows() const {
        return workspace_->Rows(point_count(), [this](int i) { return point(i); });
    }
    // The positions of non-zero weight, ascending, the weight's tie groups, and whether every
    // coordinate is finite; each listed once.
    const std::vector<int>& nonzero_weight_positions() const { return workspace_->NonZeroWeightPositions(weights()); }
    const WeightTies& weight_ties() const { return workspace_->Ties(weights()); }
    bool all_finite() const {
        return workspace_->AllCoordinatesFinite(point_count(), dimension(), [this](int i) { return point(i); });
    }
    WalkWorkspace& workspace() const { return *workspace_; }

private:
    const ProcessAg* engine_;
    std::shared_ptr<WalkWorkspace> workspace_;
};

}  // namespace kelvani
