// A problem for the in-memory entry that owns its arrays, and the kelvani_problem that views them.
#pragma once

#include <string>
#include <vector>

#include "kelvani/kelvani.h"
#include "kelvani/legacy/point.h"
#include "support/random_problems.h"

namespace kelvani::testing {

struct MemoryTestProblem {
    std::vector<double> objective;
    double rhs = 0.0;
    std::string kind;
    double alpha = 0.0;
    std::vector<double> points;  // row-major, d = objective.size() numbers a point
    std::vector<double> weights;

    int point_count() const { return static_cast<int>(points.size() / objective.size()); }

    void AddPoints(const std::vector<Point>& cloud) {
        for (const Point& p : cloud) points.insert(points.end(), p.coordinates.begin(), p.coordinates.end());
    }

    // The view the entry reads; valid while this problem lives unchanged.
    kelvani_problem View() const {
        kelvani_problem view{};
        view.dimension = static_cast<int>(objective.size());
        view.objective = objective.data();
        view.rhs = rhs;
        view.region_kind = kind.c_str();
        view.region_param = alpha;
        view.point_count = point_count();
        view.points = points.data();
        view.weights = weights.empty() ? nullptr : weights.data();
        return view;
    }
};

// The in-memory problem of a generated one.
inline MemoryTestProblem MemoryProblemOf(const testsupport::RandomProblem& random) {
    MemoryTestProblem problem;
    problem.objective.assign(random.objective.begin(), random.objective.end());
    problem.rhs = random.rhs;
    problem.kind = random.kind;
    problem.alpha = random.alpha;
    problem.AddPoints(random.points);
    return problem;
}

}  // namespace kelvani::testing
