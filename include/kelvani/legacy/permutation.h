// The static point order: points sorted by increasing projection on stat_direction.
//
// Kept as it is for hosts of the exported C++ interface and not extended (README.md beside this file);
// new hosts use kelvani/kelvani.h.
#pragma once

#include <vector>

#include "kelvani/export.h"
#include "kelvani/legacy/point.h"

// The direction of the static point order. Process-wide: set before every sort of the data.
extern KELVANI_API Vector stat_direction;

class KELVANI_API Permutation {
public:
    // True when a's projection on stat_direction is smaller than b's (strictly; false with NaN).
    static bool StaticPointOrder(Point a, Point b);
};

// Sets stat_direction to `direction` and sorts `data` in place by the static point order. Points
// whose projection is NaN are placed after all others (among themselves in no particular order),
// which keeps the order a strict weak one while leaving finite points as StaticPointOrder ranks them.
// Returns, for each position of the sorted data, the index the point had before the sort.
KELVANI_API std::vector<int> SortByStaticOrder(std::vector<Point>& data, const Vector& direction);
