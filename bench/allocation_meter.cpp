#include "bench/allocation_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace kelvani::bench {
namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};
std::atomic<std::size_t> base{0};

void* Allocate(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    const std::size_t now = held.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) +
                            malloc_usable_size(block);
    std::size_t seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
    return block;
}

void Release(void* block) {
    if (block == nullptr) return;
    held.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
    std::free(block);
}

}  // namespace

void ResetPeakAllocation() {
    const std::size_t now = held.load(std::memory_order_relaxed);
    base.store(now, std::memory_order_relaxed);
    peak.store(now, std::memory_order_relaxed);
}

std::size_t PeakAllocationAboveBase() {
    return peak.load(std::memory_order_relaxed) - base.load(std::memory_order_relaxed);
}

}  // namespace kelvani::bench

void* operator new(std::size_t size) { return kelvani::bench::Allocate(size); }
void* operator new[](std::size_t size) { return kelvani::bench::Allocate(size); }
void operator delete(void* block) noexcept { kelvani::bench::Release(block); }
void operator delete[](void* block) noexcept { kelvani::bench::Release(block); }
void operator delete(void* block, std::size_t) noexcept { kelvani::bench::Release(block); }
void operator delete[](void* block, std::size_t) noexcept { kelvani::bench::Release(block); }
