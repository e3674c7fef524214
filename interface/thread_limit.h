// How many threads one solve may use. The walk builds each pass's candidate neighbours side by side;
// a limit runs the solve in a task arena of that many threads, and 0 leaves the choice to the
// library (every core the process may use). The result is the same for every limit.
#pragma once

#include <utility>

#include <tbb/task_arena.h>

namespace kelvani {

// The limit the file entry takes from the environment variable KELVANI_THREADS: a positive integer of
// at most 4096, else 0.
int ThreadLimitFromEnvironment();

// options.threads; throws kelvani::Error naming the field when it is negative.
int ThreadLimitOfOption(int threads);

// Runs `solve` with at most `threads` threads (any number when `threads` is 0).
template <typename Solve>
auto WithThreadLimit(int threads, Solve&& solve) {
    if (threads <= 0) return solve();
    tbb::task_arena arena(threads);
    return arena.execute(std::forward<Solve>(solve));
}

}  // namespace kelvani
