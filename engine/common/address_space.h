// How many threads a solve may start within the process's address space. Under an address-space limit
// (RLIMIT_AS, `ulimit -v`) every thread the thread pool starts reserves its stack and, at its first
// allocation, an arena of the C allocator; a start that fails does so inside the thread pool, on a
// thread where no handler can take it, and ends the process. So a solve asks for no more threads than
// half the room left holds, leaving the rest to its own allocations (which report running out as out
// of memory); without a limit it asks for what it was given.
#pragma once

namespace kelvani {

// The address space one more thread of the pool may reserve: its stack and an allocator arena.
inline constexpr double kThreadReservationBytes = 72.0 * 1024 * 1024;

// `threads` (0: every core the process may use, `cores` of them) cut to what the address space left
// holds; at least 1.
int ThreadsWithinAddressSpace(int threads, int cores);

}  // namespace kelvani
