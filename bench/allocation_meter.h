// Counts the bytes the program holds through operator new, to give the peak memory of one solve.
// Linking allocation_meter.cpp replaces the global operator new and delete of the whole program.
#pragma once

#include <cstddef>

namespace kelvani::bench {

// Makes the bytes held now the base of the next reading and resets the peak to it.
void ResetPeakAllocation();

// The most bytes held above the base since the latest ResetPeakAllocation.
std::size_t PeakAllocationAboveBase();

}  // namespace kelvani::bench
