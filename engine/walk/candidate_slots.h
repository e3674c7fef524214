// Working storage for the candidate neighbours of a pass, kept by a walk's workspace from pass to pass.
// A neighbour is built in the vectors and list nodes of the one built in the same slot before it, so a
// pass allocates only where a slot's storage was taken away with its neighbour.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/walk/pair_search/critical_pair_order.h"
#include "engine/walk/walk_types.h"

namespace kelvani {

// One admissible split of a block: the ridge it gives is rotated into a candidate.
struct Split {
    std::size_t index;  // of the block in the facet's lists
    int a;
    int b;
    unsigned long code;
};

// What one split gave, with the storage it was built in: the neighbour (valid when has_neighbour;
// there is none when the rotation finds no critical vector), whether the critical vector that stopped
// its turn lies inside the split block, or the exception that building it threw, to be raised where
// the sequential order reaches it. `rotation` and `groups` are the rotation step's working storage.
template <typename S>
struct CandidateSlot {
    FacetOf<S> facet;
    bool has_neighbour = false;
    bool turned_inside_block = false;
    std::exception_ptr error;
    VectorOf<S> rotation;
    std::vector<PositionGroup> groups;
};

// The splits of the batch being built and a slot for each.
template <typename S>
struct CandidateSlots {
    std::vector<Split> splits;
    std::vector<CandidateSlot<S>> slots;
};

// Slot sets lent to passes: a pass takes one for its duration and gives it back, so passes run side by
// side on one cloud each build in a set of their own.
template <typename S>
class CandidateSlotPool {
public:
    std::unique_ptr<CandidateSlots<S>> Take() {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (free_.empty()) return std::make_unique<CandidateSlots<S>>();
        std::unique_ptr<CandidateSlots<S>> slots = std::move(free_.back());
        free_.pop_back();
        return slots;
    }

    void Give(std::unique_ptr<CandidateSlots<S>> slots) {
        const std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(std::move(slots));
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<CandidateSlots<S>>> free_;
};

}  // namespace kelvani
