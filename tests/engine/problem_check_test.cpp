// The problem's check before any work: on a large cloud, scanned in chunks side by side, the value it
// names is the first that is not finite, wherever the others lie.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/common/solve_limits.h"
#include "engine/solve/problem_check.h"

namespace {

TEST(ProblemCheck, NamesTheFirstNumberThatIsNotFinite) {
    constexpr int d = 3;
    constexpr int n = 200000;
    // Past the first chunk, at a chunk's last entry, and in the last chunk.
    for (const std::size_t first : {std::size_t{70001}, std::size_t{(1 << 16) * 2 - 1}, std::size_t{d * n - 1}}) {
        std::vector<double> points(static_cast<std::size_t>(d) * n, 1.0);
        points[first] = std::numeric_limits<double>::quiet_NaN();
        if (first + 5 < points.size()) points[first + 5] = INFINITY;
        points.back() = -INFINITY;
        kelvani::Problem problem;
        problem.dimension = d;
        problem.objective = {1.0, 0.0, 0.0};
        problem.rhs = 1.0;
        problem.region_kind = "zonoid";
        problem.alpha = 0.5;
        problem.point_count = n;
        problem.points = points.data();
        kelvani::SolveLimits limits;
        try {
            kelvani::CheckProblem(problem, false, limits);
            ADD_FAILURE() << "a cloud with NaN was taken";
        } catch (const kelvani::ProblemRefused& refusal) {
            const std::string name = "points[" + std::to_string(first / d) + ", " + std::to_string(first % d) + "]";
            EXPECT_EQ(std::string(refusal.what()).rfind(name + " = ", 0), 0u) << refusal.what();
        }
    }
}

}  // namespace
