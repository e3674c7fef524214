// Powers of two that bring a problem's numbers into the range where the walk's single-precision
// products, squares and sums neither overflow nor vanish in underflow, and where the exact solve's
// objective and right-hand side sit near 1.
//
// Multiplying by a power of two is exact, and the problem scales cleanly: with the data a and the
// right-hand side b multiplied by 2^p and 2^q and the objective c by any power of two, the optimal x of
// the scaled problem is 2^(q-p) times the optimal x of the given one. A problem whose numbers already
// lie in range is left exactly as it is.
#pragma once

#include <cstddef>
#include <list>
#include <vector>

#include "kelvani/legacy/facet.h"
#include "kelvani/legacy/point.h"

namespace kelvani {

// The exponent e for which 2^e * `largest` lies in [1, 2) when the magnitude `largest` lies outside
// [2^-30, 2^30]; 0 when it lies inside, and for 0 and values that are not finite.
int RangeExponent(double largest);

struct ProblemScale {
    int objective = 0;  // c is solved as 2^objective * c
    int data = 0;       // every data point a as 2^data * a
    int rhs = 0;        // b as 2^rhs * b

    // The scale of a problem whose `count` coordinates are given one point after another.
    static ProblemScale For(const std::vector<double>& objective, const double* coordinates, std::size_t count,
                            double rhs);
};

// `values`, or every coordinate of `points`, times 2^exponent.
std::vector<double> TimesPowerOfTwo(std::vector<double> values, int exponent);
std::vector<Point> TimesPowerOfTwo(std::vector<Point> points, int exponent);
Point TimesPowerOfTwo(Point point, int exponent);

// Facets of the region of data scaled by 2^exponent, as facets of the region of the given data: the
// hyperplane terms and corners times 2^-exponent; the normals do not change.
std::list<Facet> FacetsOfUnscaledData(std::list<Facet> facets, int exponent);

}  // namespace kelvani
