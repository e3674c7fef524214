#include "engine/side_walks.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace kelvani {
namespace {

// The facet of the shifted cloud as a facet of the engine's cloud: indices mapped back through the
// side walk's sort, the term moved back by the shift (the plane u . y + h' = 0 of points y = +-x + T c
// is u . (+-x) + h' + T (u . c) = 0), and the normal negated when the cloud was negated.
Facet MapBack(Facet facet, const std::vector<int>& moved_from, float shift, const Vector& c, bool negated) {
    for (int& index : facet.permutation) index = moved_from[static_cast<std::size_t>(index)];
    facet.member_h = static_cast<float>(static_cast<double>(facet.member_h) +
                                        static_cast<double>(shift) * static_cast<double>(Dot(facet.normal, c)));
    if (negated) {
        for (float& x : facet.normal.coordinates) x = -x;
    }
    return facet;
}

}  // namespace

SideWalk WalkToLineEnd(const ProcessAg& engine, const WeightedCloud& region, const Point& objective, LineEnd end,
                       const FacetObserver& observe) {
    const int d = engine.dimension;
    const bool negated = end == LineEnd::kExit;
    const std::vector<double> c = Widened(objective.coordinates, static_cast<std::size_t>(d));

    // g and G: the smallest and largest a . c over the (possibly negated) region.
    const double low = negated ? -region.SupportMax(c) : region.SupportMin(c);
    const double high = negated ? -region.SupportMin(c) : region.SupportMax(c);
    const double c_squared = DotDouble(c.data(), c.data(), d);
    const float shift = low <= 0.0 ? static_cast<float>((high - 2.0 * low) / c_squared) : 0.0f;

    ProcessAg side = engine;
    side.facets.clear();
    for (Point& p : side.data) {
        for (int j = 0; j < d; ++j) {
            const auto at = static_cast<std::size_t>(j);
            const float x = negated ? -p.coordinates[at] : p.coordinates[at];
            p.coordinates[at] = x + shift * objective.coordinates[at];
        }
    }

    const Vector c_vector = Vector::CreateVector(objective);
    WalkSettings settings;
    settings.orient_start_up = true;
    std::vector<int> moved_from;
    const FacetObserver mapped_observer = [&](const Facet& facet) {
        if (observe) observe(MapBack(facet, moved_from, shift, c_vector, negated));
    };
    WalkResult walk = RunFacetSearch(side, Point(d), objective, settings, mapped_observer, &moved_from);

    SideWalk result;
    result.passes = walk.passes;
    if (walk.status == 0) {
        Facet facet = MapBack(std::move(walk.facet), moved_from, shift, c_vector, negated);
        Point extreme(d);
        extreme.coordinates = engine.CurrentExtremePoint(facet.permutation);
        facet.CalculateAbsoluteMemberH(std::move(extreme));
        result.facet = std::move(facet);
    }
    return result;
}

}  // namespace kelvani
