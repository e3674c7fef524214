/* Timing of the file entry's facet search, kept in process-wide variables that a host reads after a
 * run of SolveSLP_WMTR. They are kept, under their plain names, for hosts of the file entry that read
 * them; the in-memory entry kelvani_solve touches none of them.
 *
 * Kept as it is for hosts of the exported C++ interface, with its C view added (README.md beside this
 * file); new hosts use kelvani/kelvani.h.
 *
 * Every time here is processor time: clock readings are 32-bit millisecond ticks (1000 per second) of
 * the processor time the whole process has used, summed over its threads, and a duration is the 32-bit
 * difference of two readings divided by 1000.0, in seconds. A solve that runs side by side on several
 * threads therefore records more seconds than pass on a wall clock; the elapsed time of the latest
 * solve is kelvani_last_solve_seconds() (kelvani.h). The variables are shared by every run and guarded
 * by nothing: two runs must not overlap in one process.
 *
 * Valid C and C++. The list `timestamps` and the array `summtimes` are C++ objects (std::list<double>
 * and std::vector<double>), declared for C++ hosts only; a C host reads the first timestamp, the
 * search's processor seconds, through kelvani_last_cpu_seconds() (kelvani.h). The four functions carry
 * C++ names and are declared for C++ hosts only, too. */
#ifndef KELVANI_TIMING_H
#define KELVANI_TIMING_H

#include <stdint.h>

#include "kelvani/export.h"

#ifdef __cplusplus
#include <list>
#include <vector>

/* C linkage keeps each variable's name free of its type's decoration (the list's ABI tag would
 * otherwise enter the symbol of `timestamps`). */
extern "C" {
#endif

/* Reading taken by the latest StartTiming. */
extern KELVANI_API int32_t starttimer;
/* Reading taken by the latest RecordTime. */
extern KELVANI_API int32_t finishtimer;
#ifdef __cplusplus
/* Recorded processor seconds, newest first: every RecordTime puts (seconds since StartTiming,
 * cumulcount) at the front. After a run: search end, 0.0, start facet reached, 0.0. */
extern KELVANI_API std::list<double> timestamps;
/* Kept for hosts that collect their own timings; the library neither fills nor reads it. */
extern KELVANI_API std::vector<double> summtimes;
#endif
/* Running total in processor seconds of the spans between ResumeCumulTime and StopCumulTime. */
extern KELVANI_API double cumulcount;
/* Readings taken by the latest ResumeCumulTime and StopCumulTime. */
extern KELVANI_API int32_t resumecount;
extern KELVANI_API int32_t stopcount;
/* Kept for hosts that use them (zero at load); the library neither reads nor writes them. */
extern KELVANI_API unsigned char keys[256];
extern KELVANI_API unsigned char active;

#ifdef __cplusplus
}  /* extern "C" */

/* Empties timestamps, zeroes cumulcount and takes the start reading. */
KELVANI_API void StartTiming();
/* Puts the seconds since StartTiming and then cumulcount at the front of timestamps, the seconds first. */
KELVANI_API void RecordTime();
/* Starts a span of the running total. */
KELVANI_API void ResumeCumulTime();
/* Ends the span begun by ResumeCumulTime and adds it to cumulcount. */
KELVANI_API void StopCumulTime();
#endif

#endif /* KELVANI_TIMING_H */
