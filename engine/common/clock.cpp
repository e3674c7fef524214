// Millisecond ticks of the process's processor time (CLOCK_PROCESS_CPUTIME_ID, the clock that clock()
// reads), wrapped to 32 bits through the unsigned type so that the wrap is well defined.

#include "engine/common/clock.h"

namespace kelvani {

std::int32_t TicksFromTimespec(const timespec& t) {
    const std::int64_t milliseconds = static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    // Through the unsigned type, so the wrap-around is the modular one and well defined.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(milliseconds));
}

std::int32_t ClockTicks() {
    // The search is timed in processor time, as the C runtime's clock() measures it, but counted
    // at 1000 ticks per second rather than clock()'s CLOCKS_PER_SEC of 10^6, so that a 32-bit tick
    // count lasts 24 days instead of 36 minutes. CLOCK_PROCESS_CPUTIME_ID is that same clock.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return TicksFromTimespec(now);
}

double ElapsedSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace kelvani
