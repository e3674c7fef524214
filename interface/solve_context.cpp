// A solve timed and observed into its own SolveContext (the sort direction, the clock readings at its
// start, at the start facet and at its end, and its elapsed time) instead of the exported variables,
// which PublishContext then sets in one place for the file entry.

#include "interface/solve_context.h"

#include "interface/clock.h"
#include "interface/timing_record.h"
#include "kelvani/legacy/permutation.h"

namespace kelvani {
namespace {

// Sets the context's elapsed time when it goes out of scope, the solve ended or failed.
class ElapsedSpan {
public:
    explicit ElapsedSpan(SolveContext& context) : context_(context), start_(ElapsedSeconds()) {}
    ~ElapsedSpan() { context_.elapsed_seconds = ElapsedSeconds() - start_; }
    ElapsedSpan(const ElapsedSpan&) = delete;
    ElapsedSpan& operator=(const ElapsedSpan&) = delete;

private:
    SolveContext& context_;
    double start_;
};

std::int32_t ProcessorTicks(const SolveContext& context) { return context.reads_processor_time ? ClockTicks() : 0; }

}  // namespace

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
    settings.walk.progress.start_facet_reached = [&context] { context.search_marks.push_back(ProcessorTicks(context)); };
    settings.walk.record = record;
    settings.limits = &limits;

    const ElapsedSpan span(context);
    context.search_start = ProcessorTicks(context);
    SolveOutcome outcome = SolveProblem(engine, origin, target, rhs, settings);
    context.search_marks.push_back(ProcessorTicks(context));
    return outcome;
}

SolveOutcome SolveRecordedOnRegion(int d, const double* points, int n, const std::string& kind, RegionAlpha alpha,
                                   const std::vector<double>& caller_weights, const std::vector<double>& objective,
                                   double rhs, SolveContext& context, SolveLimits& limits) {
    context.sort_direction = Vector(d);
    context.search_marks.clear();
    const ElapsedSpan span(context);
    context.search_start = ProcessorTicks(context);
    // The weights in double precision, twice while they are cleaned and handed over.
    limits.Claim(BytesOf(static_cast<std::size_t>(n), 2 * sizeof(double)), "the region's weights");
    EngineRegion region = RegionOf(d, points, ExactWeights(kind, alpha, n, caller_weights), limits);
    SolveOutcome outcome = SolveOnRegion(region, objective, rhs, limits);
    // No start facet: the search reached it and ended at the same reading.
    const std::int32_t end = ProcessorTicks(context);
    context.search_marks.push_back(end);
    context.search_marks.push_back(end);
    return outcome;
}

void PublishContext(const SolveContext& context) {
    stat_direction = context.sort_direction;
    StartTimingAt(context.search_start);
    for (const std::int32_t mark : context.search_marks) RecordTimeAt(mark);
    RecordElapsedSeconds(context.elapsed_seconds);
}

}  // namespace kelvani
