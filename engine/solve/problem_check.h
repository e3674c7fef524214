// The problem as the solve takes it: every number checked before any work, the region's parameters
// checked against the kind, the caller's "general" weights normalised, and for the walk every number in
// single precision.
#pragma once

#include <vector>

#include "engine/common/solve_error.h"
#include "engine/common/solve_limits.h"
#include "engine/solve/problem.h"
#include "engine/walk/walk_mode.h"

namespace kelvani {

// A problem the solve refuses: a SolveError that says which part it is about.
class ProblemRefused : public SolveError {
public:
    ProblemRefused(ProblemPart part, const std::string& message) : SolveError(message), part_(part) {}
    ProblemPart part() const { return part_; }

private:
    ProblemPart part_;
};

struct CheckedProblem {
    explicit CheckedProblem(const Problem& problem) : given(problem) {}
    // walk.points may point into rounded_points, whose storage a move keeps and a copy would not.
    CheckedProblem(const CheckedProblem&) = delete;
    CheckedProblem(CheckedProblem&&) = default;

    const Problem& given;
    // "general": the caller's weights, rising and scaled to sum 1; empty for the other kinds.
    std::vector<double> weights;
    // The walk method only: the problem in single precision, read by the walk and by the exact solve
    // that judges it; `rounded_points` holds the rounded copy of points that were not single-precision
    // values already.
    WalkProblem walk;
    std::vector<double> rounded_points;
};

// Checks `problem` for `method`: the points given, d, n and the "general" weights' count, every
// number finite, c not zero, the region (kind word, alpha in the kind's range, a proper region for n
// points) and the "general" weights. For the walk, every number must also round to zero or a normal
// single-precision number. Throws ProblemRefused naming the field (and the entry, counted from 0);
// the rounded copy of the points is claimed from `limits`.
CheckedProblem CheckProblem(const Problem& problem, bool for_walk, SolveLimits& limits);

}  // namespace kelvani
