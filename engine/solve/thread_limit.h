// How many threads one solve may use. The walk builds each pass's candidate neighbours side by side
// and the support oracle orders large clouds side by side; a limit runs the solve in a task arena of
// that many threads, and 0 leaves the choice to the library (every core the process may use). The
// result is the same for every limit. The count comes checked (CheckedThreadCount), never above the
// machine's limit.
#pragma once

#include <utility>

#include <tbb/task_arena.h>

namespace kelvani {

// Runs `solve` with at most `threads` threads (any number when `threads` is 0).
template <typename Solve>
auto WithThreadLimit(int threads, Solve&& solve) {
    if (threads <= 0) return solve();
    tbb::task_arena arena(threads);
    return arena.execute(std::forward<Solve>(solve));
}

}  // namespace kelvani
