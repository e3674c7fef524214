// A problem a test holds in single precision, as a problem file gives it, solved through the one solve
// the entries run (kelvani::Solve) by either method.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/common/solve_limits.h"
#include "engine/solve/solve.h"

namespace kelvani::testing {

struct HeldProblem {
    HeldProblem(std::string kind_word, float region_alpha, std::vector<float> objective, float rhs,
                std::vector<std::vector<float>> cloud, std::vector<float> caller_weights = {})
        : kind(std::move(kind_word)), alpha(region_alpha), c(std::move(objective)), b(rhs), points(std::move(cloud)),
          weights(std::move(caller_weights)) {}

    std::string kind;
    float alpha = 0.0f;
    std::vector<float> c;
    float b = 0.0f;
    std::vector<std::vector<float>> points;
    std::vector<float> weights;  // "general" only

    int dimension() const { return static_cast<int>(c.size()); }
};

struct HeldSolve {
    SolveMethod method = SolveMethod::kExact;
    bool keep_facets = false;
    bool keep_corners = false;
    int threads = 0;
};

// Solves `problem` as the file entry would hand it over: floats widened, the points flat, alpha in
// single precision, an unknown region word refused. Stops as `limits` say.
inline Outcome SolveHeld(const HeldProblem& problem, const HeldSolve& how, SolveLimits& limits) {
    std::vector<double> flat;
    for (const std::vector<float>& p : problem.points) flat.insert(flat.end(), p.begin(), p.end());
    Problem given;
    given.dimension = problem.dimension();
    given.objective.assign(problem.c.begin(), problem.c.end());
    given.rhs = problem.b;
    given.region_kind = problem.kind;
    given.alpha = problem.alpha;
    given.point_count = static_cast<int>(problem.points.size());
    given.points = flat.data();
    given.weights.assign(problem.weights.begin(), problem.weights.end());
    given.single_precision = true;
    SolveRequest request;
    request.method = how.method;
    request.keep_facets = how.keep_facets;
    request.keep_corners = how.keep_corners;
    request.threads = how.threads;
    return Solve(given, request, limits);
}

inline Outcome SolveHeld(const HeldProblem& problem, const HeldSolve& how = {}) {
    SolveLimits unlimited;
    return SolveHeld(problem, how, unlimited);
}

}  // namespace kelvani::testing
