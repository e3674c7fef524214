// How many threads one solve may use. The walk builds each pass's candidate neighbours side by side
// and the support oracle orders large clouds side by side; a limit runs the solve in a task arena of
// that many threads, and 0 leaves the choice to the library (every core the process may use). The
// result is the same for every limit. The count comes checked (CheckedThreadCount), never above the
// machine's limit.
#pragma once

#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include <tbb/task_arena.h>

#include "engine/common/address_space.h"

namespace kelvani {

// Runs `solve` with at most `threads` threads (any number when `threads` is 0), and never more than
// the process's address space leaves room to start (engine/common/address_space.h). A thread pool
// that cannot start a thread anyway says so in a std::runtime_error; that is memory running out.
template <typename Solve>
auto WithThreadLimit(int threads, Solve&& solve) {
    const int cores = tbb::this_task_arena::max_concurrency();
    const int room = ThreadsWithinAddressSpace(threads, cores);
    try {
        if (threads <= 0 && room >= cores) return solve();
        tbb::task_arena arena(room);
        return arena.execute(std::forward<Solve>(solve));
    } catch (const std::runtime_error& failure) {
        if (std::strstr(failure.what(), "pthread_create") != nullptr) throw std::bad_alloc();
        throw;
    }
}

}  // namespace kelvani
