// The exported timing variables set from clock readings taken elsewhere: a solve takes its readings
// on its own and the file entry hands them over afterwards, with the search's elapsed time.
#pragma once

#include <cstdint>

namespace kelvani {

// What StartTiming does, with `reading` as the clock reading.
void StartTimingAt(std::int32_t reading);

// What RecordTime does, with `reading` as the clock reading.
void RecordTimeAt(std::int32_t reading);

// Keeps the elapsed seconds of the latest search of the file entry, the span whose processor time
// stands first in timestamps, for kelvani_last_solve_seconds.
void RecordElapsedSeconds(double seconds);

}  // namespace kelvani
