// Bounds on the rounding error of the sums a certificate checks, so that each check allows exactly what
// double precision may have moved its figures by, and no more.
//
// A sum of m terms computed in double precision, in any order, is off by at most gamma(m) times the sum
// of the terms' magnitudes, gamma(m) = m u / (1 - m u) with the unit roundoff u = 2^-53; a product
// adds one rounding.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace kelvani {

inline constexpr double kUnitRoundoff = 0x1p-53;

inline double Gamma(double m) {
    const double mu = m * kUnitRoundoff;
    return mu / (1.0 - mu);
}

// sum_i |u_i v_i|: what a computed u . v may be off by, divided by gamma(d + 1).
inline double MagnitudeOfDot(const std::vector<double>& u, const std::vector<double>& v) {
    double sum = 0.0;
    for (std::size_t i = 0; i < u.size() && i < v.size(); ++i) sum += std::fabs(u[i] * v[i]);
    return sum;
}

// What the support oracle's vertex of n points of d coordinates in a ball of radius R may miss the
// exact weighted mean of its ordering by: n weighted terms a coordinate, each a product.
inline double VertexRounding(std::size_t n, double radius) { return Gamma(static_cast<double>(n) + 1.0) * radius; }

// What the oracle's min over D of a . y may miss the exact minimum on the given data by, for |y|: its
// vertex's rounding, the vertex's projection (d + 1 roundings), and an order of projections that may
// swap two whose values differ by less than their own rounding (twice d + 1).
inline double LowestRounding(std::size_t n, std::size_t d, double radius, double y_length) {
    return (Gamma(static_cast<double>(n) + 1.0) + 3.0 * Gamma(static_cast<double>(d) + 1.0)) * radius * y_length;
}

}  // namespace kelvani
