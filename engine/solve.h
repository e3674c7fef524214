// The whole solve of one problem on a built engine: the facet walk, its repairs, and the certificate
// that decides the reported outcome.
#pragma once

#include <string>
#include <vector>

#include "engine/facet_search.h"
#include "kelvani/facet.h"
#include "kelvani/point.h"
#include "kelvani/process_ag.h"

namespace kelvani {

// Outcome codes, as the facet search reports them.
enum SolveStatus : int {
    kOptimal = 0,
    kUnlimited = 1,
    kNoSolution = 2,
};

struct SolveOutcome {
    int status = kOptimal;
    // The facet that decides the optimum (status kOptimal); meaningless otherwise.
    Facet facet;
    // The optimal decision vector, d entries (status kOptimal only).
    std::vector<float> x;
    // Passes of the walk that decided the outcome.
    int passes = 0;
    // A short name of the certificate that decided the outcome, e.g. "entry facet holds the ray point".
    std::string certificate;
};

// Minimises objective . x subject to a . x >= rhs for every point a of the engine's region. Runs the
// facet search from `origin` towards `objective` and certifies its outcome; facets the walk stood on
// are appended to engine.facets; with main_walk.record_facets false only an optimum's deciding facet
// is. `main_walk` is how the main walk (the walk on the engine's own data) runs: its
// progress hears of the sort and the start facet. Throws kelvani::Error when no outcome can be
// certified.
SolveOutcome SolveProblem(ProcessAg& engine, const Point& origin, const Point& objective, float rhs,
                          const WalkSettings& main_walk = {});

}  // namespace kelvani
