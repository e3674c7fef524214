// The process-wide direction of the static point order, stat_direction ((1, 1, 1) at load), and the
// exported comparison and sort that read and set it. The library's own sorts take their direction as
// an argument (geometry/static_order.h); the file entry sets stat_direction afterwards to the
// direction its solve last sorted along.

#include "kelvani/legacy/permutation.h"

#include "geometry/static_order.h"

Vector stat_direction;

bool Permutation::StaticPointOrder(Point a, Point b) {
    const float pa = kelvani::StaticProjection(stat_direction, a);
    const float pb = kelvani::StaticProjection(stat_direction, b);
    return pb > pa;
}

std::vector<int> SortByStaticOrder(std::vector<Point>& data, const Vector& direction) {
    stat_direction = direction;
    return kelvani::SortAlong(data, direction);
}
