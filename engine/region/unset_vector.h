// A vector of numbers whose elements are left unset when it is made or grown, so that the passes that
// fill it side by side touch its memory first, each thread its own pages: one thread zeroing the
// 80 MB of ten million doubles first costs some 30 ms, the page faults included.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/common/large_pages.h"

namespace kelvani {

// std::allocator, but a value-initialised element is default-initialised: a number is left unset.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}

    // Storage of ten million numbers and more asks for large pages (engine/common/large_pages.h).
    T* allocate(std::size_t count) {
        T* const storage = std::allocator<T>::allocate(count);
        AdviseLargePages(storage, count * sizeof(T));
        return storage;
    }

    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

template <typename T>
using UnsetVector = std::vector<T, UnsetAllocator<T>>;

}  // namespace kelvani
