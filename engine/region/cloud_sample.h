// A sample of a support oracle's cloud, with a region of its own that stands in for the whole one: the
// exact solve asks it first, where its calls are cheap, and starts the whole cloud's column generation
// from the directions it found.
//
// The sample takes one point from each of `size` equal stretches of the point indices, at a place in its
// stretch that a fixed hash of the stretch picks (spread like a random sample, never in step with a
// pattern of the indices, and the same at every run). Its weights are the cloud's own, gathered into
// `size` equal stretches of the ranks: sample rank i carries the weight of the cloud's ranks from
// i n / size up to (i + 1) n / size (a rank on a stretch's edge split between the two), so that each
// sample point stands for n / size points of the cloud. A zonoid's weights so gathered are the zonoid's
// of the sample; every kind keeps its shape.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/common/solve_limits.h"
#include "engine/region/support_oracle.h"

namespace kelvani {

class CloudSample {
public:
    // `size` points of `cloud` (1 <= size <= the cloud's size), with the cloud's column scales; the
    // copy of the points and the oracle's buffers are claimed from `limits` first.
    CloudSample(const SupportOracle& cloud, std::size_t size, SolveLimits& limits);
    CloudSample(const CloudSample&) = delete;
    CloudSample& operator=(const CloudSample&) = delete;

    SupportOracle& oracle() { return oracle_; }

private:
    std::vector<double> points_;
    SupportOracle oracle_;
};

// The sample's weights, ascending: the cloud's rank weights (largest first, those of rank
// rank_weights.size() and beyond being 0) of n ranks gathered into `size` equal stretches.
std::vector<double> GatheredWeights(const std::vector<double>& rank_weights, std::size_t n, std::size_t size);

}  // namespace kelvani
