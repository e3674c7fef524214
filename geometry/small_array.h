// A fixed-length array that keeps short contents inside the object: the small systems of a rotation
// step are built and solved without touching the heap.
#pragma once

#include <cstddef>
#include <vector>

namespace kelvani {

template <typename T, std::size_t kInline>
class SmallArray {
public:
    // `size` value-initialised elements; on the heap only when more than kInline.
    explicit SmallArray(std::size_t size) : size_(size) {
        if (size > kInline) heap_.resize(size);
    }

    std::size_t size() const { return size_; }
    T* data() { return heap_.empty() ? local_ : heap_.data(); }
    const T* data() const { return heap_.empty() ? local_ : heap_.data(); }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }

private:
    std::size_t size_;
    T local_[kInline]{};
    std::vector<T> heap_;
};

}  // namespace kelvani
