// What the file entry leaves in the process-wide variables after a solve: the static direction, the
// timing list and the latest elapsed time, and the latest count of the walk's passes.
#pragma once

#include "engine/solve/outcome.h"

namespace kelvani {

// Sets stat_direction, the timing variables and the latest elapsed time as the sorts, StartTiming and
// RecordTime of the solve would have left them (after a complete walk, four timestamps), and the
// passes kelvani_last_passes gives (0 unless the solve ended with an outcome). With no walk's sort
// direction, stat_direction is (1, ..., 1) of the problem's `dimension` entries.
void PublishSolve(const Outcome& outcome, int dimension);

// Forgets the latest passes, as a run refused before its solve leaves them.
void ForgetLastPasses();

}  // namespace kelvani
