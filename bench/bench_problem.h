// The problems the benchmarks solve: one cloud per (kind, alpha, d, n, placement, seed). A cloud placed
// as a hit lies so that the objective ray enters its region, so the solve ends with an optimum; one
// that misses lies beside the ray (no optimum: the objective is unlimited); one behind lies opposite
// the objective (unlimited too); one around the origin holds the origin in its region, so with b = 1
// no x is feasible. The same arguments always give the same problem.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/solve/solve.h"
#include "kelvani/legacy/process_ag.h"
#include "support/lp_oracle.h"
#include "support/random_problems.h"

namespace kelvani::bench {

using testsupport::Placement;
using testsupport::RandomProblem;

// A region kind and its alpha, and the four the benchmarks time: one of each kind.
struct BenchRegion {
    std::string kind;
    float alpha;
};
inline const std::vector<BenchRegion> kBenchRegions = {{"zonoid", 0.5f}, {"ECH", 0.1f}, {"ECH*", 0.5f}, {"geometrical", 0.9f}};

// A sheared bell-shaped cloud of n points in d dimensions (single-precision coordinates in general
// position), a random objective c and b = 1. Its centre lies one and a half cloud radii from the
// origin: along c (kHit), beside c, a little behind the origin (kMiss), against c (kBehind); or it
// lies at the origin (kAround).
RandomProblem PlacedProblem(const std::string& kind, float alpha, int d, int n, Placement placement,
                            std::uint64_t seed = 1);

// The cloud placed as a hit: every solve of it ends with an optimum.
RandomProblem FeasibleProblem(const std::string& kind, float alpha, int d, int n, std::uint64_t seed = 1);

// The engine a solve of the problem works on: the data sorted and the region's weights derived.
ProcessAg BuildEngine(const RandomProblem& problem);

// The double a user writes for a float alpha: the decimal that names the float (0.1 for 0.1f).
double AlphaAsWritten(float alpha);

// The problem as a caller of kelvani_solve holds it: its points as one array of doubles, its objective
// in doubles and alpha as the decimal that names the float.
struct CallersProblem {
    int dimension = 0;
    int point_count = 0;
    std::string kind;
    double alpha = 0.0;
    std::vector<double> points;
    std::vector<double> objective;
    double rhs = 0.0;
};
CallersProblem AsCallerHoldsIt(const RandomProblem& problem);

// PlacedProblem as its caller holds it, drawn straight into the caller's arrays (the same numbers as
// AsCallerHoldsIt(PlacedProblem(...)), without the points' copy as Point values): for clouds of 10^8
// points.
CallersProblem PlacedCallersProblem(const std::string& kind, float alpha, int d, int n, Placement placement,
                                    std::uint64_t seed = 1);

// Solves the problem through kelvani_solve without keep_facets; the thread limit is the caller's task
// arena. The first form times the solve alone, as the peer's times are taken on a problem built first;
// the second builds the caller's arrays too (the memory benchmark counts them).
Outcome SolveInMemory(const CallersProblem& problem, SolveMethod method = SolveMethod::kExact);
Outcome SolveInMemory(const RandomProblem& problem, SolveMethod method = SolveMethod::kExact);

// The same problem for the LP peer: the engine's data and weights in double precision.
testsupport::LpProblem LpPeerProblem(const RandomProblem& problem);

}  // namespace kelvani::bench
