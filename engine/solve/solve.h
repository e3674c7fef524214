// The one solve every entry runs: the problem checked, the method chosen, the region built and scaled,
// the outcome found and certified on the data, the facets kept and the solve timed. Every entry (the
// file entry, kelvani_solve, Python through it, the command line through the file entry) hands it one
// Problem and converts the one Outcome it gets back.
//
//   exact (the default)  the linear program over the region's vertices, by column generation with the
//                        support oracle (engine/exact), its answer certified on the data
//                        (engine/certificates);
//   walk                 the facet walk along the objective ray in single precision (engine/walk),
//                        reported with its own arithmetic where its answer certifies against the exact
//                        one on the same single-precision numbers, the exact answer otherwise.
#pragma once

#include <string>

#include "engine/common/solve_limits.h"
#include "engine/solve/outcome.h"
#include "engine/solve/problem.h"

namespace kelvani {

enum class SolveMethod { kExact, kWalk };

// The method a name selects: "exact" or "walk"; throws kelvani::SolveError for any other name.
SolveMethod SolveMethodNamed(const std::string& name);

struct SolveRequest {
    SolveMethod method = SolveMethod::kExact;
    // Threads the solve may use: 0 for every core the process may use, else at most that many (the
    // caller cuts a larger count to the machine's). The outcome is the same for every count.
    int threads = 0;
    // For an optimum, keep facets in the outcome: the walk's the facets it stood on; the exact solve's
    // the facet the optimum lies on with its neighbours; the deciding facet last.
    bool keep_facets = false;
    // With keep_facets and d = 3: give every kept facet its corners.
    bool keep_corners = false;
    // Take the processor-time readings of SolveTimes (a system call each; the file entry publishes them).
    bool read_processor_time = false;
};

// Solves `problem` as `request` says, stopping as `limits` say (their clock runs from when they were
// made; their memory claims include what the entry claimed before). Never throws: a refusal, a failure
// and a stop are endings of the outcome, with their message.
Outcome Solve(const Problem& problem, const SolveRequest& request, SolveLimits& limits) noexcept;

}  // namespace kelvani
