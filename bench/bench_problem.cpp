#include "bench/bench_problem.h"

#include <cmath>
#include <random>
#include <vector>

#include "kelvani/point.h"
#include "support/oracle_problem.h"

namespace kelvani::bench {
namespace {

// Uniform doubles from the raw 64-bit output of the engine, so the clouds are the same everywhere.
class Uniform {
public:
    explicit Uniform(std::uint64_t seed) : bits_(seed) {}
    double operator()(double low, double high) { return low + (high - low) * (static_cast<double>(bits_() >> 11) * 0x1.0p-53); }

private:
    std::mt19937_64 bits_;
};

}  // namespace

RandomProblem FeasibleProblem(const std::string& kind, float alpha, int d, int n, std::uint64_t seed) {
    Uniform uniform(seed * 1000003u + static_cast<std::uint64_t>(d) * 1009u + static_cast<std::uint64_t>(n));
    const auto size = static_cast<std::size_t>(d);
    RandomProblem problem;
    problem.dimension = d;
    problem.kind = kind;
    problem.alpha = alpha;
    problem.rhs = 1.0f;

    std::vector<double> c(size);
    double length = 0.0;
    do {
        length = 0.0;
        for (double& x : c) {
            x = uniform(-1, 1);
            length += x * x;
        }
        length = std::sqrt(length);
    } while (length < 0.2);
    for (std::size_t i = 0; i < size; ++i) problem.objective.push_back(static_cast<float>(c[i]));

    std::vector<std::vector<double>> shear(size, std::vector<double>(size));
    for (std::size_t i = 0; i < size; ++i) {
        for (std::size_t j = 0; j < size; ++j) shear[i][j] = (i == j ? 1.5 : 0.0) + uniform(-0.5, 0.5);
    }
    // Each coordinate of the bell lies in [-3, 3] and each row of the shear sums to at most
    // 2 + (d - 1) / 2 in magnitude, which bounds the cloud's radius; its centre one and a half such
    // radii out along c keeps the origin outside the region and puts the region on the ray.
    const double radius = 3.0 * (2.0 + 0.5 * (d - 1)) * std::sqrt(static_cast<double>(d));
    for (int j = 0; j < n; ++j) {
        std::vector<double> u(size);
        for (double& x : u) x = uniform(-1, 1) + uniform(-1, 1) + uniform(-1, 1);
        Point p(d);
        for (std::size_t i = 0; i < size; ++i) {
            double coordinate = 1.5 * radius * c[i] / length;
            for (std::size_t k = 0; k < size; ++k) coordinate += shear[i][k] * u[k];
            p.coordinates[i] = static_cast<float>(coordinate);
        }
        problem.points.push_back(std::move(p));
    }
    return problem;
}

ProcessAg BuildEngine(const RandomProblem& problem) {
    return ProcessAg(problem.kind, problem.alpha, problem.dimension, static_cast<int>(problem.points.size()),
                     problem.points, {});
}

SolveOutcome SolveInMemory(const RandomProblem& problem, SolveMethod method) {
    ProcessAg engine = BuildEngine(problem);
    Point objective(problem.dimension);
    objective.coordinates = problem.objective;
    // As kelvani_solve without keep_facets: no facets kept but the deciding one.
    SolveSettings settings;
    settings.method = method;
    settings.walk.record_facets = false;
    return SolveProblem(engine, Point(problem.dimension), objective, problem.rhs, settings);
}

testsupport::LpProblem LpPeerProblem(const RandomProblem& problem) {
    return testsupport::OracleProblemOf(BuildEngine(problem), problem.objective, problem.rhs);
}

}  // namespace kelvani::bench
