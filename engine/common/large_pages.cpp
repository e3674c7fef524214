// The advice itself: madvise(MADV_HUGEPAGE) on the page-aligned inside of the array.

#include "engine/common/large_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace kelvani {

void AdviseLargePages(void* data, std::size_t bytes) noexcept {
    if (data == nullptr || bytes < kLargePageBytes) return;
    const long page_size = sysconf(_SC_PAGESIZE);
    if (page_size <= 0) return;
    const auto page = static_cast<std::uintptr_t>(page_size);
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Rounds the start up and the end down, since madvise needs a page-aligned address and the
    // advice must stay inside the array: with 4096-byte pages, 8388608 bytes from address 4100
    // give 8192 and 8392704.
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = (begin + bytes) / page * page;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace kelvani
