// The walk's engine built from its data: sizes checked, the centre summed in single precision, the data
// sorted along (1, ..., 1), the weights derived and cleaned.

#include "engine/walk/engine_construction.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/solve_error.h"
#include "engine/region/kind_weights.h"
#include "engine/region/region_check.h"
#include "geometry/static_order.h"

namespace kelvani {
namespace {

// Clamps a negative n or d to 0, because a direct cast to size_t would wrap to a huge count.
std::size_t Count(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// The number of points must equal n exactly, while a point may carry more than d coordinates; the
// centre loop reads just the first d.
void CheckData(const std::vector<Point>& data, int d, int n) {
    if (data.size() != Count(n)) {
        throw SolveError("the engine needs n = " + std::to_string(n) + " data points but was given " +
                    std::to_string(data.size()));
    }
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i].coordinates.size() < Count(d)) {
            throw SolveError("data point " + std::to_string(i) + " has " + std::to_string(data[i].coordinates.size()) +
                        " coordinates but the dimension is d = " + std::to_string(d));
        }
    }
}

}  // namespace

void ConstructEngine(ProcessAg& engine, std::string kind, float alpha, int d, int n, std::vector<Point> points,
                     std::vector<float> caller_weights) {
    engine.centre = Point(d);
    engine.region_kind = std::move(kind);
    // From here on the kind is read from engine.region_kind, since `kind` has been moved from.
    engine.region_param = alpha;
    engine.dimension = d;
    engine.point_count = n;
    // Runs before n is cast to a size and used as a divisor below.
    CheckEngineSizes(engine.region_kind, d, n, caller_weights.size());
    CheckData(points, d, n);
    engine.weights.assign(static_cast<std::size_t>(n), 0.0f);

    Point& centre = engine.centre;
    // Summed in the order the points were given, before the sort: float addition rounds by order,
    // so summing the sorted data could change the last bits.
    for (const Point& p : points) {
        for (int i = 0; i < d; ++i) centre.coordinates[i] = centre.coordinates[i] + p.coordinates[i];
    }
    for (int i = 0; i < d; ++i) centre.coordinates[i] = centre.coordinates[i] / static_cast<float>(n);

    engine.data = std::move(points);
    SortAlong(engine.data, Vector(d));

    if (TakesCallerWeights(engine.region_kind)) {
        // Weights belong to positions in a permutation, not to points, so the caller's are taken
        // as given and not reordered with the sorted data.
        engine.weights = std::move(caller_weights);
    } else {
        engine.weights = FormulaWeights(FormulaForKind(engine.region_kind), alpha, n);
    }
    CleanWeights(engine.weights);
}

}  // namespace kelvani
