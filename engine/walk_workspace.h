// What the rotation steps of one walk reuse from step to step: the table of the data points' rows
// and, per thread, the arrays of the pair search. A WalkCloud and its copies share one workspace.
#pragma once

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

    // This thread's pair-search arrays. A search must not start parallel work of its own while it
    // holds them, or another search on the same thread could be run inside it and overwrite them.
    PairSearchBuffers& LocalPairSearchBuffers() { return pair_search_.local(); }

private:
    std::once_flag rows_listed_;
    std::vector<const S*> rows_;
    tbb::enumerable_thread_specific<PairSearchBuffers> pair_search_;
};

}  // namespace kelvani
