// The exported timing variables set from clock readings taken elsewhere: a solve takes its readings
// on its own and the file entry hands them over afterwards.
#pragma once

#include <cstdint>

namespace kelvani {

// What StartTiming does, with `reading` as the clock reading.
void StartTimingAt(std::int32_t reading);

// What RecordTime does, with `reading` as the clock reading.
void RecordTimeAt(std::int32_t reading);

}  // namespace kelvani
