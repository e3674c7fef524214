#include "bench/allocation_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace kelvani::bench {
namespace {

// Counting is off unless asked for: the counters are shared by every thread, and a solve that builds
// its candidates side by side would otherwise spend its time passing their cache line around.
std::atomic<bool> metering{false};
// Signed, since blocks taken before counting began may be given back while it runs.
std::atomic<long long> held{0};
std::atomic<long long> peak{0};
std::atomic<long long> base{0};

long long UsableSize(void* block) { return static_cast<long long>(malloc_usable_size(block)); }

void* Allocate(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    if (!metering.load(std::memory_order_relaxed)) return block;
    const long long now = held.fetch_add(UsableSize(block), std::memory_order_relaxed) + UsableSize(block);
    long long seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
    return block;
}

void Release(void* block) {
    if (block == nullptr) return;
    if (metering.load(std::memory_order_relaxed)) held.fetch_sub(UsableSize(block), std::memory_order_relaxed);
    std::free(block);
}

}  // namespace

void StartAllocationMetering() {
    metering.store(true, std::memory_order_relaxed);
    const long long now = held.load(std::memory_order_relaxed);
    base.store(now, std::memory_order_relaxed);
    peak.store(now, std::memory_order_relaxed);
}

std::size_t StopAllocationMetering() {
    metering.store(false, std::memory_order_relaxed);
    const long long above = peak.load(std::memory_order_relaxed) - base.load(std::memory_order_relaxed);
    return above > 0 ? static_cast<std::size_t>(above) : 0;
}

}  // namespace kelvani::bench

void* operator new(std::size_t size) { return kelvani::bench::Allocate(size); }
void* operator new[](std::size_t size) { return kelvani::bench::Allocate(size); }
void operator delete(void* block) noexcept { kelvani::bench::Release(block); }
void operator delete[](void* block) noexcept { kelvani::bench::Release(block); }
void operator delete(void* block, std::size_t) noexcept { kelvani::bench::Release(block); }
void operator delete[](void* block, std::size_t) noexcept { kelvani::bench::Release(block); }
