// Timing of the facet search, kept in process-wide variables that a host reads after a run.
//
// Clock readings are 32-bit millisecond ticks (1000 per second); a duration is the 32-bit difference
// of two readings divided by 1000.0, in seconds. The variables are shared by every run and guarded by
// nothing: two runs must not overlap in one process.
//
// Kept as it is for hosts of the exported C++ interface and not extended (README.md beside this file);
// new hosts use kelvani/kelvani.h.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "kelvani/export.h"

// The variables are exported under their plain names: C linkage keeps a name free of the type's
// decoration (the list's ABI tag would otherwise enter the symbol of `timestamps`).
extern "C" {

// Reading taken by the latest StartTiming.
extern KELVANI_API std::int32_t starttimer;
// Reading taken by the latest RecordTime.
extern KELVANI_API std::int32_t finishtimer;
// Recorded values in seconds, newest first: every RecordTime puts (seconds since StartTiming,
// cumulcount) at the front. After a run: search end, 0.0, start facet reached, 0.0.
extern KELVANI_API std::list<double> timestamps;
// Kept for hosts that collect their own timings; the library neither fills nor reads it.
extern KELVANI_API std::vector<double> summtimes;
// Running total in seconds of the spans between ResumeCumulTime and StopCumulTime.
extern KELVANI_API double cumulcount;
// Readings taken by the latest ResumeCumulTime and StopCumulTime.
extern KELVANI_API std::int32_t resumecount;
extern KELVANI_API std::int32_t stopcount;
// Free for the host (zero at load); the library neither reads nor writes them.
extern KELVANI_API unsigned char keys[256];
extern KELVANI_API unsigned char active;

}  // extern "C"

// Empties timestamps, zeroes cumulcount and takes the start reading.
KELVANI_API void StartTiming();
// Puts the seconds since StartTiming and then cumulcount at the front of timestamps, the seconds first.
KELVANI_API void RecordTime();
// Starts a span of the running total.
KELVANI_API void ResumeCumulTime();
// Ends the span begun by ResumeCumulTime and adds it to cumulcount.
KELVANI_API void StopCumulTime();
