// The limits that the chunked passes over the points poll, chunk by chunk, so that a time limit or a
// cancel stops a pass over ten million points within a chunk of work rather than at its end.
//
// A solve makes one PassLimits for its whole run, on its own thread; every pass that thread starts,
// and every chunk that runs side by side on another thread for it, polls those limits before each
// chunk (ForEachIndex, engine/region/side_by_side.h). Off the solve's thread a poll checks the time
// alone; the caller's cancel callback is asked on the solve's thread only (SolveLimits::Poll).
// Passes run outside any PassLimits poll nothing.
#pragma once

#include <cstddef>

#include "engine/common/solve_limits.h"

namespace kelvani {

class PassLimits {
public:
    // The limits of the passes this thread runs until the end of the scope; the previous ones after.
    explicit PassLimits(const SolveLimits* limits);
    ~PassLimits();
    PassLimits(const PassLimits&) = delete;
    PassLimits& operator=(const PassLimits&) = delete;

    // The limits in force on this thread, or none.
    static const SolveLimits* Current();
    // Polls the limits in force, if any (throws SolveStopped).
    static void Poll() {
        if (const SolveLimits* limits = Current()) limits->Poll();
    }
    // Polls at every kPollStride-th step i of a loop that runs one after the other over the points.
    static constexpr std::size_t kPollStride = std::size_t{1} << 16;
    static void PollAt(std::size_t i) {
        if (i % kPollStride == 0) Poll();
    }
    // Inside a chunk of a pass whose items each read `entries` numbers (a point's d coordinates): a
    // mask such that polling at the items i with (i & mask) == 0 reads about kEntriesPerPoll numbers,
    // a millisecond or so, between two polls. With d in the thousands a chunk's points take tens of
    // milliseconds.
    static constexpr std::size_t kEntriesPerPoll = std::size_t{1} << 18;
    static constexpr std::size_t PollMask(std::size_t entries) {
        std::size_t items = 1;
        while (items * 2 * entries <= kEntriesPerPoll) items *= 2;
        return items - 1;
    }
    static void PollMasked(std::size_t i, std::size_t mask) {
        if ((i & mask) == 0) Poll();
    }

private:
    const SolveLimits* previous_;
};

}  // namespace kelvani
