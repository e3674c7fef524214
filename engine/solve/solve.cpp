// The one solve: the problem checked, the thread limit set, the method run, the solve timed, and every
// failure or stop turned into the outcome's ending with its message, so that nothing is thrown to an
// entry.

#include "engine/solve/solve.h"

#include <new>
#include <optional>
#include <string>
#include <utility>

#include "engine/common/clock.h"
#include "engine/common/failure_text.h"
#include "engine/common/pass_limits.h"
#include "engine/common/solve_error.h"
#include "engine/solve/exact_method.h"
#include "engine/solve/problem_check.h"
#include "engine/solve/thread_limit.h"
#include "engine/walk/walk_mode.h"
#include "geometry/dot.h"

namespace kelvani {
namespace {

// Takes the solve's clock readings into `times`: elapsed time from here to the end of the scope, the
// solve ended or failed, and processor time when asked.
class SolveClock {
public:
    SolveClock(SolveTimes& times, bool processor_time) : times_(times), processor_time_(processor_time) {
        start_ = ElapsedSeconds();
        times_.search_start = Ticks();
    }
    ~SolveClock() { times_.elapsed_seconds = ElapsedSeconds() - start_; }
    SolveClock(const SolveClock&) = delete;
    SolveClock& operator=(const SolveClock&) = delete;

    void Mark() { times_.search_marks.push_back(Ticks()); }

private:
    std::int32_t Ticks() const { return processor_time_ ? ClockTicks() : 0; }

    SolveTimes& times_;
    bool processor_time_;
    double start_ = 0.0;
};

void SolveExact(const CheckedProblem& problem, const SolveRequest& request, SolveLimits& limits, SolveClock& clock,
                Outcome& outcome) {
    const Problem& given = problem.given;
    ExactMethod exact(given.dimension, given.point_count, given.points, given.region_kind, given.alpha,
                      problem.weights, limits);
    exact.Solve(given.objective, given.rhs, limits);
    // No start facet: the search reached it and ended at the same reading.
    clock.Mark();
    clock.Mark();
    std::vector<FacetRecord> facets;
    if (exact.status() == kOptimal && request.keep_facets) facets = exact.FacetsAround(given.objective, request.keep_corners, limits);
    exact.Into(outcome);
    outcome.facets = std::move(facets);
}

// The walk, then the exact solve on the same single-precision numbers; the walk's answer stands where
// it has the exact outcome and, for an optimum, certifies against the exact one.
void SolveByWalk(const CheckedProblem& problem, const SolveRequest& request, SolveLimits& limits, SolveClock& clock,
                 Outcome& outcome) {
    const WalkProblem& walk = problem.walk;
    WalkOptions options;
    options.keep_facets = request.keep_facets;
    options.keep_corners = request.keep_corners;
    options.sorted = [&outcome](const std::vector<float>& direction) { outcome.times.sort_direction = direction; };
    options.start_facet_reached = [&clock] { clock.Mark(); };
    std::optional<WalkAnswer> answer;
    std::string walk_failure;
    try {
        answer = RunWalk(walk, options, limits);
    } catch (const SolveError& failure) {
        walk_failure = failure.what();
    }

    // Judged on the data as the walk left them (a face of ties is decided by the order of the points),
    // or as given when the walk failed.
    const std::vector<double> c(walk.objective.begin(), walk.objective.end());
    const double* judged = answer ? answer->walked_points.data() : walk.points;
    const std::vector<double>& weights = answer ? answer->engine_weights : problem.weights;
    ExactMethod exact(walk.dimension, walk.point_count, judged, walk.region_kind, walk.alpha, weights, limits);
    exact.Solve(c, walk.rhs, limits);
    clock.Mark();
    exact.Into(outcome);
    outcome.passes = answer ? answer->passes : 0;
    if (answer) outcome.facets = std::move(answer->facets);

    if (answer && answer->status == exact.status()) {
        if (answer->status != kOptimal) {
            outcome.certificate = "the walk's outcome, certified by " + outcome.certificate;
            return;
        }
        const Certificate agrees = exact.Judge(answer->x);
        if (agrees) {
            outcome.x = std::move(answer->x);
            outcome.normal = std::move(answer->normal);
            outcome.h = answer->h;
            outcome.certificate = "the walk's optimum: " + agrees.what;
            return;
        }
        walk_failure = agrees.what;
    } else if (answer) {
        walk_failure = std::string("it ended ") + StatusName(answer->status);
    }
    outcome.certificate += " (the exact solve's answer: the walk's did not certify, " + walk_failure + ")";
    if (exact.status() == kOptimal && request.keep_facets) {
        // The walk's facets, then the face the exact optimum lies on.
        // (Into left the exact optimum's facet in the outcome.)
        outcome.facets.push_back(FaceOnEngine(walk, outcome.normal, outcome.h, request.keep_corners, limits));
    }
}

// The ending and message of the failure being handled. Call it only inside a catch block.
void RecordFailure(Outcome& outcome, const SolveLimits& limits) noexcept {
    try {
        throw;
    } catch (const SolveStopped& stop) {
        outcome.ending = EndingOf(stop.reason());
    } catch (const ProblemRefused& refusal) {
        outcome.ending = Ending::kRefused;
        outcome.refused_part = refusal.part();
    } catch (const std::bad_alloc&) {
        outcome.ending = Ending::kOutOfMemory;
    } catch (...) {
        outcome.ending = Ending::kFailed;
    }
    char message[1024];
    DescribeCurrentFailure(message, sizeof message);
    try {
        outcome.message = message;
    } catch (...) {
    }
    outcome.lower_bound = limits.lower_bound();
    outcome.upper_bound = limits.upper_bound();
}

}  // namespace

SolveMethod SolveMethodNamed(const std::string& name) {
    if (name == "exact") return SolveMethod::kExact;
    if (name == "walk") return SolveMethod::kWalk;
    throw SolveError("unknown solve method '" + name + "': give 'exact' or 'walk'");
}

Outcome Solve(const Problem& problem, const SolveRequest& request, SolveLimits& limits) noexcept {
    Outcome outcome;
    // Every pass over the points polls the limits chunk by chunk.
    const PassLimits passes(&limits);
    try {
        const bool walk = request.method == SolveMethod::kWalk;
        WithThreadLimit(request.threads, [&] {
            const CheckedProblem checked = CheckProblem(problem, walk, limits);
            SolveClock clock(outcome.times, request.read_processor_time);
            if (walk) {
                SolveByWalk(checked, request, limits, clock, outcome);
            } else {
                SolveExact(checked, request, limits, clock, outcome);
            }
        });
        if (outcome.status == kOptimal) outcome.objective_value = DotN(problem.objective.data(), outcome.x.data(), problem.dimension);
    } catch (...) {
        RecordFailure(outcome, limits);
        outcome.x.clear();
        outcome.normal.clear();
        outcome.facets.clear();
    }
    outcome.iterations = limits.iterations();
    return outcome;
}

}  // namespace kelvani
