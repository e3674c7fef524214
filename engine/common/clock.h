// The clocks of the timing unit: processor time in ticks, and elapsed time.
#pragma once

#include <cstdint>
#include <ctime>

namespace kelvani {

// The reading `t` in whole milliseconds, wrapped to 32 bits and taken as a signed count.
std::int32_t TicksFromTimespec(const timespec& t);

// The processor time used by this process so far, in 32-bit millisecond ticks (1000 per second),
// summed over its threads.
std::int32_t ClockTicks();

// Elapsed (wall-clock) seconds from a fixed, unspecified start, never going back.
double ElapsedSeconds();

}  // namespace kelvani
