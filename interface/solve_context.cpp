// A solve timed and observed into its own SolveContext (the sort direction, and the clock readings at
// its start, at the start facet and at its end) instead of the exported variables, which PublishContext
// then sets in one place for the file entry.

#include "interface/solve_context.h"

#include "interface/clock.h"
#include "interface/timing_record.h"
#include "kelvani/legacy/permutation.h"

namespace kelvani {

SolveOutcome SolveRecorded(ProcessAg& engine, const std::vector<float>& objective, float rhs, SolveMethod method,
                           const FacetObserver& record, SolveContext& context, SolveLimits& limits) {
    const int d = engine.dimension;
    context.sort_direction = Vector(d);
    context.search_marks.clear();
    const Point origin(d);
    Point target(d);
    target.coordinates = objective;

    SolveSettings settings;
    settings.method = method;
    settings.walk.progress.sorted = [&context](const Vector& direction) { context.sort_direction = direction; };
    settings.walk.progress.start_facet_reached = [&context] { context.search_marks.push_back(ClockTicks()); };
    settings.walk.record = record;
    settings.limits = &limits;

    context.search_start = ClockTicks();
    SolveOutcome outcome = SolveProblem(engine, origin, target, rhs, settings);
    context.search_marks.push_back(ClockTicks());
    return outcome;
}

SolveOutcome SolveRecordedOnRegion(int d, std::vector<float> coordinates, const std::string& kind, float alpha,
                                   const std::vector<float>& caller_weights, const std::vector<float>& objective,
                                   float rhs, SolveContext& context, SolveLimits& limits) {
    context.sort_direction = Vector(d);
    context.search_marks.clear();
    context.search_start = ClockTicks();
    EngineRegion region = RegionOf(d, std::move(coordinates), kind, alpha, caller_weights, limits);
    SolveOutcome outcome = SolveOnRegion(region, objective, rhs, limits);
    context.search_marks.push_back(ClockTicks());
    context.search_marks.push_back(ClockTicks());
    return outcome;
}

void PublishContext(const SolveContext& context) {
    stat_direction = context.sort_direction;
    StartTimingAt(context.search_start);
    for (const std::int32_t mark : context.search_marks) RecordTimeAt(mark);
}

}  // namespace kelvani
