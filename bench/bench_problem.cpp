#include "bench/bench_problem.h"

#include <cstdlib>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/common/solve_error.h"
#include "kelvani/kelvani.h"
#include "kelvani/legacy/point.h"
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

RandomProblem PlacedProblem(const std::string& kind, float alpha, int d, int n, Placement placement,
                            std::uint64_t seed) {
    Uniform uniform(seed * 1000003u + static_cast<std::uint64_t>(d) * 1009u + static_cast<std::uint64_t>(n));
    const auto size = static_cast<std::size_t>(d);
    RandomProblem problem;
    problem.dimension = d;
    problem.kind = kind;
    problem.alpha = alpha;
    problem.rhs = 1.0f;
    problem.placement = placement;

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
    // 2 + (d - 1) / 2 in magnitude, which bounds the cloud's radius; a centre one and a half such
    // radii from the origin keeps the origin outside the region, and the cone the cloud spans from
    // the origin within asin(1 / 1.5), about 42 degrees, of the centre's direction. Along c the ray
    // enters the region; 107 degrees away from c (beside and a little behind) or 180 degrees away,
    // c lies outside that cone and the objective is unlimited.
    const double radius = 3.0 * (2.0 + 0.5 * (d - 1)) * std::sqrt(static_cast<double>(d));
    std::vector<double> centre(size, 0.0);
    if (placement == Placement::kHit || placement == Placement::kBehind) {
        const double side = placement == Placement::kHit ? 1.5 : -1.5;
        for (std::size_t i = 0; i < size; ++i) centre[i] = side * radius * c[i] / length;
    } else if (placement == Placement::kMiss) {
        // A unit vector across c, drawn only here so that the other placements keep their clouds.
        std::vector<double> across(size);
        double along = 0.0;
        double norm = 0.0;
        do {
            along = 0.0;
            for (std::size_t i = 0; i < size; ++i) {
                across[i] = uniform(-1, 1);
                along += across[i] * c[i] / length;
            }
            norm = 0.0;
            for (std::size_t i = 0; i < size; ++i) {
                across[i] -= along * c[i] / length;
                norm += across[i] * across[i];
            }
            norm = std::sqrt(norm);
        } while (norm < 0.2);
        const double back = -0.3;
        const double aside = std::sqrt(1.0 - back * back);
        for (std::size_t i = 0; i < size; ++i) {
            centre[i] = 1.5 * radius * (back * c[i] / length + aside * across[i] / norm);
        }
    }
    for (int j = 0; j < n; ++j) {
        std::vector<double> u(size);
        for (double& x : u) x = uniform(-1, 1) + uniform(-1, 1) + uniform(-1, 1);
        Point p(d);
        for (std::size_t i = 0; i < size; ++i) {
            double coordinate = centre[i];
            for (std::size_t k = 0; k < size; ++k) coordinate += shear[i][k] * u[k];
            p.coordinates[i] = static_cast<float>(coordinate);
        }
        problem.points.push_back(std::move(p));
    }
    return problem;
}

RandomProblem FeasibleProblem(const std::string& kind, float alpha, int d, int n, std::uint64_t seed) {
    return PlacedProblem(kind, alpha, d, n, Placement::kHit, seed);
}

ProcessAg BuildEngine(const RandomProblem& problem) {
    return ProcessAg(problem.kind, problem.alpha, problem.dimension, static_cast<int>(problem.points.size()),
                     problem.points, {});
}

namespace {

// The double a user writes for the problem's alpha: the decimal that names the float (0.1 for 0.1f).
// The float widened would be another alpha: 1 / 0.1f in double is 9.99999985, so ECH would take 9
// points per hull where the problem (and the peer) take 10.
double AlphaAsWritten(float alpha) {
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, alpha);
    *written.ptr = '\0';
    return std::strtod(text, nullptr);
}

}  // namespace

CallersProblem AsCallerHoldsIt(const RandomProblem& problem) {
    CallersProblem held;
    held.dimension = problem.dimension;
    held.point_count = static_cast<int>(problem.points.size());
    held.kind = problem.kind;
    held.alpha = AlphaAsWritten(problem.alpha);
    held.points.reserve(problem.points.size() * static_cast<std::size_t>(problem.dimension));
    for (const Point& p : problem.points) held.points.insert(held.points.end(), p.coordinates.begin(), p.coordinates.end());
    held.objective.assign(problem.objective.begin(), problem.objective.end());
    held.rhs = problem.rhs;
    return held;
}

Outcome SolveInMemory(const RandomProblem& problem, SolveMethod method) {
    return SolveInMemory(AsCallerHoldsIt(problem), method);
}

Outcome SolveInMemory(const CallersProblem& problem, SolveMethod method) {
    kelvani_problem given{};
    given.dimension = problem.dimension;
    given.objective = problem.objective.data();
    given.rhs = problem.rhs;
    given.region_kind = problem.kind.c_str();
    given.region_param = problem.alpha;
    given.point_count = problem.point_count;
    given.points = problem.points.data();
    kelvani_options options{};
    options.method = method == SolveMethod::kWalk ? KELVANI_METHOD_WALK : KELVANI_METHOD_EXACT;
    kelvani_result result;
    kelvani_solve(&given, &options, &result);
    Outcome outcome;
    switch (result.status) {
        case KELVANI_OPTIMAL: outcome.status = kOptimal; break;
        case KELVANI_UNLIMITED: outcome.status = kUnlimited; break;
        case KELVANI_NO_SOLUTION: outcome.status = kNoSolution; break;
        default: {
            const std::string error = result.error;
            kelvani_result_free(&result);
            throw SolveError("the benchmark's solve failed: " + error);
        }
    }
    if (result.x != nullptr) outcome.x.assign(result.x, result.x + result.dimension);
    outcome.passes = result.passes;
    outcome.oracle_calls = result.oracle_calls;
    outcome.certificate = result.certificate;
    kelvani_result_free(&result);
    return outcome;
}

testsupport::LpProblem LpPeerProblem(const RandomProblem& problem) {
    return testsupport::OracleProblemOf(BuildEngine(problem), problem.objective, problem.rhs);
}

}  // namespace kelvani::bench
