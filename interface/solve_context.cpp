#include "interface/solve_context.h"

#include "interface/clock.h"
#include "interface/timing_record.h"
#include "kelvani/permutation.h"

namespace kelvani {

SolveOutcome SolveRecorded(ProcessAg& engine, const std::vector<float>& objective, float rhs, SolveContext& context) {
    const int d = engine.dimension;
    context.sort_direction = Vector(d);
    context.search_marks.clear();
    const Point origin(d);
    Point target(d);
    target.coordinates = objective;

    WalkProgress progress;
    progress.sorted = [&context](const Vector& direction) { context.sort_direction = direction; };
    progress.start_facet_reached = [&context] { context.search_marks.push_back(ClockTicks()); };

    context.search_start = ClockTicks();
    SolveOutcome outcome = SolveProblem(engine, origin, target, rhs, progress);
    context.search_marks.push_back(ClockTicks());
    return outcome;
}

void PublishContext(const SolveContext& context) {
    stat_direction = context.sort_direction;
    StartTimingAt(context.search_start);
    for (const std::int32_t mark : context.search_marks) RecordTimeAt(mark);
}

}  // namespace kelvani
