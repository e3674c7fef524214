// The exponents that bring c, the data and b into [1, 2) when their largest magnitude lies outside
// [2^-30, 2^30) (none otherwise, so such problems are solved exactly as given), the scaling by ldexp,
// and the recorded facets scaled back.

#include "interface/problem_scale.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kelvani {
namespace {

// Numbers of this magnitude the solve handles as they are.
constexpr int kRangeExponent = 30;

double LargestFiniteMagnitude(const double* values, std::size_t count) {
    double largest = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        if (std::isfinite(values[i])) largest = std::max(largest, std::fabs(values[i]));
    }
    return largest;
}

}  // namespace

int RangeExponent(double largest) {
    if (!(largest > 0.0) || !std::isfinite(largest)) return 0;
    int exponent = 0;
    std::frexp(largest, &exponent);  // largest = m * 2^exponent with m in [0.5, 1)
    const int ilogb = exponent - 1;  // largest = m' * 2^ilogb with m' in [1, 2)
    if (ilogb >= -kRangeExponent && ilogb < kRangeExponent) return 0;
    return -ilogb;
}

ProblemScale ProblemScale::For(const std::vector<double>& objective, const double* coordinates, std::size_t count,
                               double rhs) {
    ProblemScale scale;
    scale.objective = RangeExponent(LargestFiniteMagnitude(objective.data(), objective.size()));
    scale.data = RangeExponent(LargestFiniteMagnitude(coordinates, count));
    scale.rhs = std::isfinite(rhs) ? RangeExponent(std::fabs(rhs)) : 0;
    return scale;
}

std::vector<double> TimesPowerOfTwo(std::vector<double> values, int exponent) {
    if (exponent != 0) {
        for (double& v : values) v = std::ldexp(v, exponent);
    }
    return values;
}

Point TimesPowerOfTwo(Point point, int exponent) {
    if (exponent != 0) {
        for (float& v : point.coordinates) v = std::ldexp(v, exponent);
    }
    return point;
}

std::vector<Point> TimesPowerOfTwo(std::vector<Point> points, int exponent) {
    if (exponent != 0) {
        for (Point& p : points) p = TimesPowerOfTwo(std::move(p), exponent);
    }
    return points;
}

std::list<Facet> FacetsOfUnscaledData(std::list<Facet> facets, int exponent) {
    if (exponent == 0) return facets;
    for (Facet& facet : facets) {
        facet.member_h = std::ldexp(facet.member_h, -exponent);
        for (ExtremePoint& corner : facet.vertices) {
            for (float& v : corner.coordinates) v = std::ldexp(v, -exponent);
        }
    }
    return facets;
}

}  // namespace kelvani
