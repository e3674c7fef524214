// Storage that the oracle's passes write before they read, so it is not filled when it is made.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

#include "engine/common/large_pages.h"

namespace kelvani {

template <typename T>
struct UnfilledBuffer {
    std::unique_ptr<T[]> entries;
    std::size_t size = 0;
    // Room for `count` entries, `room` of them when it grows (count at least); what the storage held is
    // dropped first, so that the old and the new never take memory side by side.
    void Reserve(std::size_t count, std::size_t room = 0) {
        if (count > size) {
            entries.reset();
            size = 0;
            const std::size_t made = std::max(count, room);
            entries.reset(new T[made]);
            AdviseLargePages(entries.get(), made * sizeof(T));
            size = made;
        }
    }
    T* begin() const { return entries.get(); }
    T& operator[](std::size_t i) const { return entries[i]; }
};

}  // namespace kelvani
