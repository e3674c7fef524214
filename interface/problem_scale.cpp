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

float LargestFiniteMagnitude(const std::vector<float>& values, float largest = 0.0f) {
    for (const float v : values) {
        if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
    }
    return largest;
}

}  // namespace

int RangeExponent(float largest) {
    if (!(largest > 0.0f) || !std::isfinite(largest)) return 0;
    int exponent = 0;
    std::frexp(largest, &exponent);  // largest = m * 2^exponent with m in [0.5, 1)
    const int ilogb = exponent - 1;  // largest = m' * 2^ilogb with m' in [1, 2)
    if (ilogb >= -kRangeExponent && ilogb < kRangeExponent) return 0;
    return -ilogb;
}

ProblemScale ProblemScale::For(const std::vector<float>& objective, const std::vector<Point>& data, float rhs) {
    float largest_coordinate = 0.0f;
    for (const Point& p : data) largest_coordinate = LargestFiniteMagnitude(p.coordinates, largest_coordinate);
    std::vector<float> largest(1, largest_coordinate);
    return For(objective, largest, rhs);
}

ProblemScale ProblemScale::For(const std::vector<float>& objective, const std::vector<float>& coordinates, float rhs) {
    const float largest_coordinate = LargestFiniteMagnitude(coordinates);
    ProblemScale scale;
    scale.objective = RangeExponent(LargestFiniteMagnitude(objective));
    scale.data = RangeExponent(largest_coordinate);
    scale.rhs = std::isfinite(rhs) ? RangeExponent(std::fabs(rhs)) : 0;
    return scale;
}

std::vector<float> TimesPowerOfTwo(std::vector<float> values, int exponent) {
    if (exponent != 0) {
        for (float& v : values) v = std::ldexp(v, exponent);
    }
    return values;
}

Point TimesPowerOfTwo(Point point, int exponent) {
    point.coordinates = TimesPowerOfTwo(std::move(point.coordinates), exponent);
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
            corner.coordinates = TimesPowerOfTwo(std::move(corner.coordinates), -exponent);
        }
    }
    return facets;
}

}  // namespace kelvani
