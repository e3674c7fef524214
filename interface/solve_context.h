// A solve's own record of what it would otherwise leave in process-wide variables: the direction the
// data were last sorted along, the processor-time clock readings of the facet search and its elapsed
// time. Solves keep it per solve, so that solves on different threads share nothing; the file entry
// copies it into the exported variables afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/solve_limits.h"
#include "engine/region/exact_weights.h"
#include "engine/solve/solve.h"
#include "kelvani/legacy/point.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani {

struct SolveContext {
    // Whether the processor-time readings below are taken. The file entry publishes them; the in-memory
    // entry publishes nothing and goes without: each reading is a system call that sums the time of
    // every thread of the process (about a microsecond, a tenth of a solve of 100 points).
    bool reads_processor_time = true;
    // The direction of the latest sort of the engine's data.
    Vector sort_direction;
    // Processor-time readings (0 when none are read): as the search began, then as its start facet was
    // reached and as it ended.
    std::int32_t search_start = 0;
    std::vector<std::int32_t> search_marks;
    // Elapsed seconds from the search's beginning to its end (or to where it failed).
    double elapsed_seconds = 0.0;
};

// SolveProblem by `method` on a freshly built engine (whose construction sorted the data along
// (1, ..., 1)) from the origin towards `objective`, timed. `context` is filled as the solve goes, so a
// solve that throws leaves there what it reached. The facets the solve records go to `record`; none
// when it is empty. The solve stops as `limits` say.
SolveOutcome SolveRecorded(ProcessAg& engine, const std::vector<float>& objective, float rhs, SolveMethod method,
                           const FacetObserver& record, SolveContext& context, SolveLimits& limits);

// The exact solve of the n points of d coordinates at `points` (one after another, read in place), timed
// as SolveRecorded times a solve, with no engine: the data stay as they are, so the sort direction is
// the construction's (1, ..., 1).
SolveOutcome SolveRecordedOnRegion(int d, const double* points, int n, const std::string& kind, RegionAlpha alpha,
                                   const std::vector<double>& caller_weights, const std::vector<double>& objective,
                                   double rhs, SolveContext& context, SolveLimits& limits);

// Sets stat_direction, the timing variables and the latest elapsed time as the sorts, StartTiming and
// RecordTime of the solve would have left them: after a complete walk, four timestamps.
void PublishContext(const SolveContext& context);

}  // namespace kelvani
