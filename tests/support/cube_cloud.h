// A problem whose size a test chooses: n points spread at random in the cube of side 2 around `centre`
// (d = its size), the region of `kind` and `alpha`, and the ray along (1, ..., 1) with the right-hand
// side `rhs`. A centre (3, ..., 3) puts the cloud across the ray's path, (3, -3, 1) beside it.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/random_problems.h"

namespace kelvani::testing {

inline testsupport::RandomProblem CubeCloudProblem(int n, const std::vector<float>& centre, float rhs,
                                                   const std::string& kind = "zonoid", float alpha = 0.3f,
                                                   std::uint64_t seed = 1) {
    const int d = static_cast<int>(centre.size());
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
        for (int i = 0; i < d; ++i) {
            p.coordinates[i] = centre[i] - 1.0f + 2.0f * static_cast<float>(bits() >> 40) / 16777216.0f;
        }
        problem.points.push_back(p);
    }
    return problem;
}

}  // namespace kelvani::testing
