// A problem whose size a test chooses: n points spread at random in the cube of side 2 around
// (centre, ..., centre), the region of `kind` and `alpha`, and the ray along (1, ..., 1) with the
// right-hand side `rhs`. A positive centre puts the cloud across the ray's path.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "support/random_problems.h"

namespace kelvani::testing {

inline testsupport::RandomProblem CubeCloudProblem(int n, int d, float centre, float rhs, const std::string& kind = "zonoid",
                                                   float alpha = 0.3f, std::uint64_t seed = 1) {
    testsupport::RandomProblem problem;
    problem.dimension = d;
    problem.objective.assign(static_cast<std::size_t>(d), 1.0f);
    problem.rhs = rhs;
    problem.kind = kind;
    problem.alpha = alpha;
    std::mt19937_64 bits(seed);
    for (int j = 0; j < n; ++j) {
        Point p(d);
        // 24 random bits a coordinate, so that the value is the same float everywhere.
        for (float& x : p.coordinates) x = centre - 1.0f + 2.0f * static_cast<float>(bits() >> 40) / 16777216.0f;
        problem.points.push_back(p);
    }
    return problem;
}

}  // namespace kelvani::testing
