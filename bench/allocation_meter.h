// Counts the bytes the program holds through operator new, to give the peak memory of one solve.
// Linking allocation_meter.cpp replaces the global operator new and delete of the whole program.
// Counting costs every allocation an update of counters shared by all threads, so it runs only
// between a start and a stop, never in a timed run.
#pragma once

#include <cstddef>

namespace kelvani::bench {

// Starts counting; the bytes held now are the base of the reading.
void StartAllocationMetering();

// Stops counting and returns the most bytes held above the base since the start.
std::size_t StopAllocationMetering();

}  // namespace kelvani::bench
