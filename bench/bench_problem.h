// The problems the benchmarks solve: one cloud per (kind, alpha, d, n, seed), placed so that the
// objective ray enters its region, so every solve ends with an optimum. The same cell always gives the
// same problem.
#pragma once

#include <cstdint>
#include <string>

#include "engine/solve.h"
#include "kelvani/process_ag.h"
#include "support/lp_oracle.h"
#include "support/random_problems.h"

namespace kelvani::bench {

using testsupport::RandomProblem;

// A sheared bell-shaped cloud of n points in d dimensions (single-precision coordinates in general
// position), its centre out along a random objective c, and b = 1.
RandomProblem FeasibleProblem(const std::string& kind, float alpha, int d, int n, std::uint64_t seed = 1);

// The engine a solve of the problem works on: the data sorted and the region's weights derived.
ProcessAg BuildEngine(const RandomProblem& problem);

// Builds the engine and solves the problem as kelvani_solve does without keep_facets (no scaling,
// no copies of the problem).
SolveOutcome SolveInMemory(const RandomProblem& problem, SolveMethod method = SolveMethod::kExact);

// The same problem for the LP peer: the engine's data and weights in double precision.
testsupport::LpProblem LpPeerProblem(const RandomProblem& problem);

}  // namespace kelvani::bench
