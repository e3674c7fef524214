// The exported timing variables and functions. StartTiming and RecordTime read the clock and hand the
// reading to StartTimingAt and RecordTimeAt, through which the file entry also publishes a solve's own
// readings afterwards; a duration is the 32-bit tick difference, wrapping as the ticks do.

#include "kelvani/legacy/timing.h"

#include "engine/common/clock.h"
#include "legacy/timing_record.h"
#include "kelvani/kelvani.h"

std::int32_t starttimer = 0;
std::int32_t finishtimer = 0;
std::list<double> timestamps;
std::vector<double> summtimes;
double cumulcount = 0.0;
std::int32_t resumecount = 0;
std::int32_t stopcount = 0;
unsigned char keys[256] = {};
unsigned char active = 0;

namespace {

// Elapsed seconds of the latest search of the file entry, for kelvani_last_solve_seconds.
double latest_elapsed_seconds = 0.0;

// (later - earlier) / 1000.0: the 32-bit tick difference, wrapping as 32-bit arithmetic does, in seconds.
double SecondsBetween(std::int32_t earlier, std::int32_t later) {
    const auto ticks = static_cast<std::int32_t>(static_cast<std::uint32_t>(later) - static_cast<std::uint32_t>(earlier));
    return static_cast<double>(ticks) / 1000.0;
}

}  // namespace

void kelvani::StartTimingAt(std::int32_t reading) {
    timestamps.clear();
    cumulcount = 0.0;
    starttimer = reading;
}

void kelvani::RecordTimeAt(std::int32_t reading) {
    finishtimer = reading;
    timestamps.push_front(cumulcount);
    timestamps.push_front(SecondsBetween(starttimer, finishtimer));
}

void kelvani::RecordElapsedSeconds(double seconds) { latest_elapsed_seconds = seconds; }

extern "C" KELVANI_API double kelvani_last_solve_seconds(void) { return latest_elapsed_seconds; }

extern "C" KELVANI_API double kelvani_last_cpu_seconds(void) { return timestamps.empty() ? 0.0 : timestamps.front(); }

void StartTiming() { kelvani::StartTimingAt(kelvani::ClockTicks()); }

void RecordTime() { kelvani::RecordTimeAt(kelvani::ClockTicks()); }

void ResumeCumulTime() { resumecount = kelvani::ClockTicks(); }

void StopCumulTime() {
    stopcount = kelvani::ClockTicks();
    cumulcount = SecondsBetween(resumecount, stopcount) + cumulcount;
}
