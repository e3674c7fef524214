// Storage that the oracle's passes write before they read, so it is not filled when it is made.
#pragma once

#include <cstddef>
#include <memory>

namespace kelvani {

template <typename T>
struct UnfilledBuffer {
    std::unique_ptr<T[]> entries;
    std::size_t size = 0;
    // Room for `count` entries; what the storage held is dropped first, so that the old and the new
    // never take memory side by side.
    void Reserve(std::size_t count) {
        if (count > size) {
            entries.reset();
            size = 0;
            entries.reset(new T[count]);
            size = count;
        }
    }
    T* begin() const { return entries.get(); }
    T& operator[](std::size_t i) const { return entries[i]; }
};

}  // namespace kelvani
