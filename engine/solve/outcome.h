// What one solve ends with, for every entry to convert once at its boundary: how it ended, the outcome
// and its certificate, the counts and the times, and the facets kept for pictures.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/common/solve_limits.h"
#include "engine/common/solve_status.h"
#include "engine/region/facet_record.h"
#include "engine/solve/problem.h"

namespace kelvani {

// How a solve ended.
enum class Ending {
    kSolved,       // `status` holds the outcome, certified
    kRefused,      // the problem or the options were refused before the solve: `message` says why
    kFailed,       // the solve could not decide or certify an outcome: `message` says why
    kTimeLimit,    // the time limit passed first
    kCancelled,    // the caller asked to stop
    kMemoryLimit,  // the solve would have passed its memory limit (it stopped before allocating)
    kOutOfMemory,  // memory ran out
};

// The ending of a solve that `reason` stopped.
inline Ending EndingOf(StopReason reason) {
    switch (reason) {
        case StopReason::kTimeLimit: return Ending::kTimeLimit;
        case StopReason::kCancelled: return Ending::kCancelled;
        case StopReason::kMemoryLimit: break;
    }
    return Ending::kMemoryLimit;
}

// The solve's clock readings, which the file entry publishes in the exported timing variables.
struct SolveTimes {
    // Elapsed (wall-clock) seconds from the start of the search to its end, or to where it stopped.
    double elapsed_seconds = 0.0;
    // Processor-time readings in 32-bit millisecond ticks (0 unless asked for): as the search began,
    // then as it reached its start facet and as it ended.
    std::int32_t search_start = 0;
    std::vector<std::int32_t> search_marks;
    // The direction the walk last sorted the data along; empty when no walk ran (the exported direction
    // is then (1, ..., 1)).
    std::vector<float> sort_direction;
};

struct Outcome {
    Ending ending = Ending::kSolved;
    SolveStatus status = kOptimal;  // kSolved only
    std::string message;            // every other ending: what went wrong, for the user
    ProblemPart refused_part = ProblemPart::kWhole;  // kRefused: what the refusal is about

    // kOptimal: the optimal x (d entries), c . x summed from index 0, and the facet the optimum lies
    // on, with unit outward normal u and term h: x = -(b/h) u.
    std::vector<double> x;
    double objective_value = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> normal;
    double h = std::numeric_limits<double>::quiet_NaN();
    // What certified the outcome, with its figures.
    std::string certificate;
    // kOptimal and kNoSolution: the point t c where the ray meets the region (t = 0: the origin), the
    // worst case a* of the constraint, and region vertices (d entries each) with convex weights whose
    // combination it is.
    std::vector<double> ray_point;
    std::vector<std::vector<double>> vertices;
    std::vector<double> vertex_weights;
    // kUnlimited: a direction y with c . y < 0 along which the region never falls below 0.
    std::vector<double> direction;

    // Steps of the solve: calls of the support oracle that passed over the whole cloud, those
    // answered from part of it (the points a whole call kept near its weighted ranks), and passes of
    // the facet walk (walk method).
    int oracle_calls = 0;
    int sample_calls = 0;
    int passes = 0;
    // Steps the solve reported to its limits: oracle calls of the column generation, passes of the walk.
    int iterations = 0;
    // The best bounds on the optimal c . x known when the solve stopped short (time limit, cancel);
    // NaN when none is known.
    double lower_bound = std::numeric_limits<double>::quiet_NaN();
    double upper_bound = std::numeric_limits<double>::quiet_NaN();

    SolveTimes times;
    // Facets kept when asked, the deciding one last (see SolveRequest::keep_facets).
    std::vector<FacetRecord> facets;
};

}  // namespace kelvani
