// The data a walk reads, by scalar type: the engine's own single-precision points, or a
// double-precision copy of them for the walk that decides what single precision cannot certify.
// Both read the engine's weights and positions; only the coordinates differ. A cloud and its copies
// share a workspace that the walk's rotation steps reuse.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/walk_workspace.h"
#include "kelvani/process_ag.h"

namespace kelvani {

template <typename S>
class WalkCloud;

// What both clouds offer around their point(i): the engine's sizes and weights, and the lists kept in
// the workspace that a cloud and its copies share.
template <typename S>
class WalkCloudBase {
public:
    explicit WalkCloudBase(const ProcessAg& engine)
        : engine_(&engine), workspace_(std::make_shared<WalkWorkspace<S>>()) {}

    const ProcessAg& engine() const { return *engine_; }
    int dimension() const { return engine_->dimension; }
    int point_count() const { return engine_->point_count; }
    const std::vector<float>& weights() const { return engine_->weights; }
    // point(i) for every i, listed once: the coordinates must stay where they are meanwhile.
    const S* const* rows() const {
        return workspace_->Rows(point_count(), [this](int i) { return Cloud().point(i); });
    }
    // The positions of non-zero weight, ascending, the weight's tie groups, and whether every
    // coordinate is finite; each listed once.
    const std::vector<int>& nonzero_weight_positions() const { return workspace_->NonZeroWeightPositions(weights()); }
    const WeightTies& weight_ties() const { return workspace_->Ties(weights()); }
    bool all_finite() const {
        return workspace_->AllCoordinatesFinite(point_count(), dimension(), [this](int i) { return Cloud().point(i); });
    }
    WalkWorkspace<S>& workspace() const { return *workspace_; }

private:
    const WalkCloud<S>& Cloud() const { return static_cast<const WalkCloud<S>&>(*this); }

    const ProcessAg* engine_;
    std::shared_ptr<WalkWorkspace<S>> workspace_;
};

// The engine's points as they stand (a view: the engine must outlive it and keep its data).
template <>
class WalkCloud<float> : public WalkCloudBase<float> {
public:
    explicit WalkCloud(const ProcessAg& engine) : WalkCloudBase(engine) {}

    // The coordinates of data point `index`, dimension() of them.
    const float* point(int index) const { return engine().data[static_cast<std::size_t>(index)].coordinates.data(); }
};

// The engine's points widened to double precision (exactly), optionally mapped to sign * x + shift * c
// in double precision; indices and positions are the engine's.
template <>
class WalkCloud<double> : public WalkCloudBase<double> {
public:
    explicit WalkCloud(const ProcessAg& engine);
    // Every point x becomes sign * x + shift * c (c has at least dimension() entries).
    WalkCloud(const ProcessAg& engine, double sign, double shift, const std::vector<double>& c);
    // Moved, never copied: the workspace's row table points into this cloud's own coordinates.
    WalkCloud(WalkCloud&&) = default;
    WalkCloud& operator=(WalkCloud&&) = default;
    WalkCloud(const WalkCloud&) = delete;
    WalkCloud& operator=(const WalkCloud&) = delete;

    const double* point(int index) const {
        return &coordinates_[static_cast<std::size_t>(index) * static_cast<std::size_t>(dimension())];
    }

private:
    std::vector<double> coordinates_;  // point-major, dimension() per point
};

}  // namespace kelvani
