// The record's lists checked against its sizes and flattened into the solve's problem.

#include "legacy/record_problem.h"

#include <cstddef>
#include <string>

#include "engine/common/solve_error.h"

namespace kelvani {
namespace {

// The checks run from the outer sizes inward and the first mismatch throws, so a caller gets one
// message about one list. A negative size turns into a huge std::size_t in the casts, which no
// list can match, so it is refused as well.
void RequireListsOfRecordSize(const InputAg& record) {
    const auto d = static_cast<std::size_t>(record.dimension);
    if (record.objective.size() != d) {
        throw SolveError("the problem record holds " + std::to_string(record.objective.size()) +
                         " objective coefficients, but d is " + std::to_string(record.dimension));
    }
    if (record.data.size() != static_cast<std::size_t>(record.point_count)) {
        throw SolveError("the problem record holds " + std::to_string(record.data.size()) + " data points, but n is " +
                         std::to_string(record.point_count));
    }
    for (std::size_t j = 0; j < record.data.size(); ++j) {
        // More than d coordinates are accepted, since only the first d are copied later; fewer
        // would make that copy read past the point's end.
        if (record.data[j].coordinates.size() < d) {
            throw SolveError("data point " + std::to_string(j + 1) + " of the problem record has fewer than d = " +
                             std::to_string(record.dimension) + " coordinates");
        }
    }
}

}  // namespace

Problem ProblemOfRecord(const InputAg& record, std::vector<double>& points) {
    // Must come before the copying below, which takes begin() + d of each point without looking at
    // its length.
    RequireListsOfRecordSize(record);
    const auto d = static_cast<std::ptrdiff_t>(record.dimension);
    points.clear();
    points.reserve(record.data.size() * static_cast<std::size_t>(record.dimension));
    // Rows lie one after another, so coordinate j of point i is at i * d + j: with d = 2, the
    // points (1, 2, 9) and (3, 4) become 1, 2, 3, 4.
    for (const Point& p : record.data) points.insert(points.end(), p.coordinates.begin(), p.coordinates.begin() + d);

    Problem problem;
    problem.dimension = record.dimension;
    problem.objective.assign(record.objective.begin(), record.objective.end());
    problem.rhs = record.rhs;
    problem.region_kind = record.region_kind;
    problem.alpha = record.region_param;
    problem.kind_words = KindWords::kLenient;
    problem.point_count = record.point_count;
    // Borrowed, not copied: the caller's vector must outlive the problem and must not grow
    // meanwhile.
    problem.points = points.data();
    problem.weights.assign(record.weights.begin(), record.weights.end());
    problem.single_precision = true;
    return problem;
}

}  // namespace kelvani
