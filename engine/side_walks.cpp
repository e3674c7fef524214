#include "engine/side_walks.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/rounded_facet.h"
#include "engine/walk_cloud.h"
#include "geometry/dot.h"

namespace kelvani {
namespace {

// The shift T along c that puts the whole (possibly negated) region in front of the origin: with g and
// G the smallest and largest a . c over it, T = (G - 2 g) / |c|^2 when g <= 0, else 0.
double ShiftAhead(const WeightedCloud& region, const std::vector<double>& c, bool negated) {
    const double low = negated ? -region.SupportMax(c) : region.SupportMin(c);
    const double high = negated ? -region.SupportMin(c) : region.SupportMax(c);
    const double c_squared = DotDouble(c.data(), c.data(), region.dimension());
    return low <= 0.0 ? (high - 2.0 * low) / c_squared : 0.0;
}

// The facet of the shifted cloud as a facet of the engine's cloud: the term moved back by the shift
// (the plane u . y + h' = 0 of points y = +-x + T c is u . (+-x) + h' + T (u . c) = 0), and the normal
// negated when the cloud was negated. `u_dot_c` is u . c in the facet's precision.
template <typename FacetT, typename S>
void MoveBack(FacetT& facet, double shift, S u_dot_c, bool negated) {
    facet.member_h = static_cast<decltype(facet.member_h)>(static_cast<double>(facet.member_h) +
                                                           shift * static_cast<double>(u_dot_c));
    if (negated) {
        for (auto& x : facet.normal.coordinates) x = -x;
    }
}

// A facet's plane alone: what MoveBack changes, without the facet's permutation.
template <typename S>
struct Plane {
    VectorOf<S> normal;
    S member_h;
};

}  // namespace

template <>
SideWalk WalkToLineEnd<float>(const ProcessAg& engine, const WeightedCloud& region, const Point& objective, LineEnd end,
                              WitnessLog& witnesses) {
    const int d = engine.dimension;
    const bool negated = end == LineEnd::kExit;
    const float shift =
        static_cast<float>(ShiftAhead(region, Widened(objective.coordinates, static_cast<std::size_t>(d)), negated));

    ProcessAg side = engine;
    side.facets.clear();
    for (Point& p : side.data) {
        for (int j = 0; j < d; ++j) {
            const auto at = static_cast<std::size_t>(j);
            const float x = negated ? -p.coordinates[at] : p.coordinates[at];
            p.coordinates[at] = x + shift * objective.coordinates[at];
        }
    }

    // Indices mapped back through the side walk's sort.
    const Vector c_vector = Vector::CreateVector(objective);
    std::vector<int> moved_from;
    const auto map_back = [&](Facet& facet) {
        for (int& index : facet.permutation) index = moved_from[static_cast<std::size_t>(index)];
        MoveBack(facet, shift, Dot(facet.normal, c_vector), negated);
    };
    WalkSettings settings;
    settings.orient_start_up = true;
    settings.record_facets = false;  // the side copy's facets are never read
    // Most facets the walk builds are not kept: only those the log keeps are copied and mapped back,
    // each into the storage of the one before.
    Facet mapped;
    const FacetObserver mapped_observer = [&](const Facet& facet) {
        Plane<float> moved{facet.normal, facet.member_h};
        MoveBack(moved, shift, Dot(facet.normal, c_vector), negated);
        if (!witnesses.Keeps(moved.normal, moved.member_h)) return;
        mapped = facet;
        map_back(mapped);
        witnesses.Observe(mapped);
    };
    WalkResult walk = RunFacetSearch(side, Point(d), objective, settings, mapped_observer, &moved_from);

    SideWalk result;
    result.passes = walk.passes;
    if (walk.status == 0) {
        Facet facet = std::move(walk.facet);
        map_back(facet);
        Point extreme(d);
        extreme.coordinates = engine.CurrentExtremePoint(facet.permutation);
        facet.CalculateAbsoluteMemberH(std::move(extreme));
        result.facet = std::move(facet);
    }
    return result;
}

template <>
SideWalk WalkToLineEnd<double>(const ProcessAg& engine, const WeightedCloud& region, const Point& objective,
                               LineEnd end, WitnessLog& witnesses) {
    const int d = engine.dimension;
    const bool negated = end == LineEnd::kExit;
    const std::vector<double> c = Widened(objective.coordinates, static_cast<std::size_t>(d));
    const double shift = ShiftAhead(region, c, negated);
    const WalkCloud<double> side(engine, negated ? -1.0 : 1.0, shift, c);

    // The walk leaves the cloud in the engine's order, so its indices are the engine's already.
    const auto map_back = [&](DoubleFacet facet) {
        MoveBack(facet, shift, DotN(facet.normal.coordinates.data(), c.data(), d), negated);
        return facet;
    };
    WalkSettings settings;
    settings.orient_start_up = true;
    const FacetObserverOf<double> mapped_observer = [&](const DoubleFacet& facet) {
        Plane<double> moved{facet.normal, facet.member_h};
        MoveBack(moved, shift, DotN(facet.normal.coordinates.data(), c.data(), d), negated);
        if (witnesses.Keeps(RoundedNormal(moved.normal), static_cast<float>(moved.member_h))) {
            witnesses.Observe(Rounded(map_back(facet)));
        }
    };
    WalkResultOf<double> walk = RunFacetSearchInDouble(side, Point(d), objective, settings, mapped_observer);

    SideWalk result;
    result.passes = walk.passes;
    if (walk.status == 0) result.facet = RoundedOnData(engine, map_back(std::move(walk.facet)));
    return result;
}

}  // namespace kelvani
