// A solve's own readings copied into the exported variables, in one place for the file entry and for
// InputAg::ProcessData.

#include "legacy/published_solve.h"

#include <algorithm>
#include <vector>

#include "kelvani/kelvani.h"
#include "kelvani/legacy/permutation.h"
#include "legacy/timing_record.h"

namespace {

// Passes of the latest solve, for kelvani_last_passes.
int last_passes = 0;

}  // namespace

namespace kelvani {

void PublishSolve(const Outcome& outcome, int dimension) {
    const std::vector<float>& sorted = outcome.times.sort_direction;
    Vector direction(sorted.empty() ? std::max(dimension, 0) : static_cast<int>(sorted.size()));
    if (sorted.empty()) {
        direction.coordinates.assign(direction.coordinates.size(), 1.0f);
    } else {
        direction.coordinates = sorted;
    }
    stat_direction = direction;
    StartTimingAt(outcome.times.search_start);
    for (const std::int32_t mark : outcome.times.search_marks) RecordTimeAt(mark);
    RecordElapsedSeconds(outcome.times.elapsed_seconds);
    last_passes = outcome.ending == Ending::kSolved ? outcome.passes : 0;
}

void ForgetLastPasses() { last_passes = 0; }

}  // namespace kelvani

extern "C" KELVANI_API int kelvani_last_passes(void) { return last_passes; }
