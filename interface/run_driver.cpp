#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "engine/region_check.h"
#include "engine/solve.h"
#include "interface/problem_scale.h"
#include "interface/solution_report.h"
#include "kelvani/error.h"
#include "kelvani/input_ag.h"
#include "kelvani/process_ag.h"
#include "kelvani/result_ag.h"
#include "kelvani/timing.h"

namespace {

// The engine reads d objective entries and n points of d coordinates; a record put together by a
// C++ host rather than by Receive may not hold them.
void RequireListsOfRecordSize(const InputAg& record) {
    const auto d = static_cast<std::size_t>(record.dimension);
    if (record.objective.size() != d) {
        throw kelvani::Error("the problem record holds " + std::to_string(record.objective.size()) +
                             " objective coefficients, but d is " + std::to_string(record.dimension));
    }
    if (record.data.size() != static_cast<std::size_t>(record.point_count)) {
        throw kelvani::Error("the problem record holds " + std::to_string(record.data.size()) +
                             " data points, but n is " + std::to_string(record.point_count));
    }
    for (std::size_t j = 0; j < record.data.size(); ++j) {
        if (record.data[j].coordinates.size() < d) {
            throw kelvani::Error("data point " + std::to_string(j + 1) + " of the problem record has fewer than d = " +
                                 std::to_string(record.dimension) + " coordinates");
        }
    }
}

// The optimum `scaled` of the scaled problem times 2^exponent, the optimum of the given problem.
// Throws kelvani::Error when an entry of it does not fit a normal single-precision number (data far
// smaller or larger than the right-hand side): a report of inf or of a flushed zero would be wrong.
std::vector<float> UnscaledOptimum(const std::vector<float>& scaled, int exponent) {
    const std::vector<float> x = kelvani::TimesPowerOfTwo(scaled, exponent);
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (scaled[i] != 0.0f && std::isfinite(scaled[i]) && !std::isnormal(x[i])) {
            std::ostringstream magnitude;
            magnitude << std::ldexp(static_cast<double>(scaled[i]), exponent);
            throw kelvani::Error("entry " + std::to_string(i + 1) + " of the optimal x is about " + magnitude.str() +
                                 ", beyond the range of single precision; bring the data and the right-hand side "
                                 "closer in magnitude");
        }
    }
    return x;
}

}  // namespace

std::vector<float> InputAg::ProcessData(ResultAg* result) {
    if (result == nullptr) throw kelvani::Error("ProcessData needs a result record to fill");
    kelvani::CheckRegion(region_kind, region_param, dimension, point_count, weights.size());
    RequireListsOfRecordSize(*this);

    // The engine solves the problem scaled into the range of single precision (no change for a
    // problem that lies in it already); what the record and the result receive is unscaled.
    const kelvani::ProblemScale scale = kelvani::ProblemScale::For(objective, data, rhs);
    ProcessAg engine(region_kind, region_param, dimension, point_count, kelvani::TimesPowerOfTwo(data, scale.data),
                     weights);
    data = kelvani::TimesPowerOfTwo(engine.data, -scale.data);
    centre = kelvani::TimesPowerOfTwo(engine.centre, -scale.data);
    const Point origin(dimension);

    StartTiming();
    Point target(dimension);
    target.coordinates = kelvani::TimesPowerOfTwo(objective, scale.objective);
    const kelvani::SolveOutcome outcome =
        kelvani::SolveProblem(engine, origin, target, std::ldexp(rhs, scale.rhs));
    RecordTime();
    passes = outcome.passes;

    const auto d = static_cast<std::size_t>(dimension);
    switch (outcome.status) {
        case kelvani::kUnlimited: return std::vector<float>(d, kelvani::kUnlimitedMarker);
        case kelvani::kNoSolution: return std::vector<float>(d, kelvani::kNoSolutionMarker);
        default: break;
    }
    const std::vector<float> x = UnscaledOptimum(outcome.x, scale.data - scale.rhs);
    if (dimension == 3) engine.CalculateAllVertices3d();
    result->facets = kelvani::FacetsOfUnscaledData(engine.facets, scale.data);
    return x;
}
