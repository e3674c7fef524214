#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>
#include <list>
#include <thread>

#include <gtest/gtest.h>

#include "engine/common/clock.h"
#include "kelvani/legacy/timing.h"

namespace {

struct TickCase {
    timespec reading;
    std::int32_t ticks;
};

TEST(Clock, CountsWholeMillisecondsWrappedTo32Bits) {
    const TickCase cases[] = {
        {{0, 0}, 0},
        {{1, 500000000}, 1500},
        {{2, 999999}, 2000},                     // below a millisecond is dropped
        {{2147483, 647000000}, INT32_MAX},       // the last count before the wrap
        {{2147483, 648000000}, INT32_MIN},       // wraps to the most negative count
        {{4294967, 297000000}, 1},               // 2^32 + 1 milliseconds
    };
    for (const TickCase& c : cases) {
        EXPECT_EQ(kelvani::TicksFromTimespec(c.reading), c.ticks) << c.reading.tv_sec << " s " << c.reading.tv_nsec << " ns";
    }
}

TEST(Clock, NeverRunsBackwards) {
    const std::int32_t first = kelvani::ClockTicks();
    EXPECT_GE(kelvani::ClockTicks(), first);
    const double elapsed = kelvani::ElapsedSeconds();
    EXPECT_GE(kelvani::ElapsedSeconds(), elapsed);
}

// The tick clock counts processor time, the elapsed clock wall-clock time: a sleep passes on the one
// and (almost) not on the other.
TEST(Clock, ElapsedTimeRunsWhileTheProcessSleeps) {
    const double elapsed = kelvani::ElapsedSeconds();
    const std::int32_t ticks = kelvani::ClockTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_GE(kelvani::ElapsedSeconds() - elapsed, 0.2);
    EXPECT_LT(kelvani::ClockTicks() - ticks, 100);
}

// Puts the process-wide timing variables back as a fresh load leaves them.
class Timing : public ::testing::Test {
protected:
    void TearDown() override {
        timestamps.clear();
        starttimer = finishtimer = resumecount = stopcount = 0;
        cumulcount = 0.0;
    }
};

TEST_F(Timing, StartEmptiesTheListAndTheRunningTotal) {
    timestamps = {1.0, 2.0};
    cumulcount = 7.5;
    StartTiming();
    EXPECT_TRUE(timestamps.empty());
    EXPECT_EQ(cumulcount, 0.0);
    EXPECT_LE(starttimer, kelvani::ClockTicks());
}

TEST_F(Timing, RecordPutsElapsedSecondsThenRunningTotalInFront) {
    StartTiming();
    RecordTime();
    cumulcount = 0.125;
    RecordTime();
    ASSERT_EQ(timestamps.size(), 4u);
    auto entry = timestamps.begin();
    EXPECT_EQ(*entry++, static_cast<double>(finishtimer - starttimer) / 1000.0);
    EXPECT_EQ(*entry++, 0.125);
    EXPECT_GE(*entry++, 0.0);
    EXPECT_EQ(*entry++, 0.0);
}

TEST_F(Timing, RecordWithoutStartMeasuresFromZero) {
    RecordTime();
    ASSERT_EQ(timestamps.size(), 2u);
    EXPECT_EQ(timestamps.front(), static_cast<double>(finishtimer) / 1000.0);
}

TEST_F(Timing, ElapsedTicksWrapAsThirtyTwoBitDifferences) {
    starttimer = INT32_MIN;
    RecordTime();
    // finishtimer - INT32_MIN overflows 32 bits and wraps to finishtimer - 2^31.
    EXPECT_EQ(timestamps.front(), static_cast<double>(static_cast<std::int64_t>(finishtimer) - (std::int64_t{1} << 31)) / 1000.0);
}

TEST_F(Timing, CumulativeSpansAddUp) {
    cumulcount = 1.0;
    ResumeCumulTime();
    resumecount -= 250;  // as if the span had begun 250 ticks earlier
    StopCumulTime();
    EXPECT_EQ(cumulcount, static_cast<double>(stopcount - resumecount) / 1000.0 + 1.0);
    EXPECT_GE(cumulcount, 1.25);
    StartTiming();
    EXPECT_EQ(cumulcount, 0.0);
}

TEST(TimingAtLoad, HostVariablesAreZero) {
    for (const unsigned char key : keys) EXPECT_EQ(key, 0);
    EXPECT_EQ(active, 0);
    EXPECT_TRUE(summtimes.empty());
}

}  // namespace
