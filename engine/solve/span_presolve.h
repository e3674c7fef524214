// The span of a cloud, found before the exact solve: the affine hull of the points and their linear
// span with the origin, each as an orthonormal basis, and the coordinates the solve runs in there.
//
// The region D lies in the affine hull of the cloud, so a cloud on a hyperplane, a plane or a line
// (shares that sum to one, a column that is the sum of others, fewer points than dimensions) has a
// region without interior, and one that is nearly so (noise far below the cloud's size) a region a
// master problem in the data's coordinates cannot resolve. In the span's own coordinates, scaled so
// that the cloud spreads alike along every axis, both are ordinary problems of k <= min(n, d)
// coordinates (engine/solve/span_solve.h).
//
// One pass over the points: a QR factorisation of the rows [1, a_j] in fixed chunks side by side,
// each chunk's triangle folded into the running one in chunk order (the same numbers for any thread
// count), in O(n d^2) time and O(d^2) memory a chunk. Its first row holds the centre, the rest the
// triangle of the centred cloud, whose column-pivoted QR gives the rank and the basis. With n <= d the
// points are first brought into the n coordinates of their own span (a QR of the d x n matrix of
// them), so that nothing of size d^2 is formed: O(n^2 d) time, O(n d) memory.
//
// Everything is in the region's scaled units (each coordinate divided by its column's power of two).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/common/solve_limits.h"

namespace kelvani {

// Coordinates in a span of k dimensions: z = P^T (a - origin) with P = sqrt(n) V T^-1, V the span's
// orthonormal basis (d x k) and T (k x k, upper triangular) the triangle of the cloud's coordinates
// V^T (a_j - origin), so that the cloud spreads with unit root mean square along every axis of z.
struct SpanCoordinates {
    int d = 0;
    int k = 0;
    std::vector<double> origin;    // d entries; none for the origin itself
    std::vector<double> basis;     // V: k orthonormal vectors of d entries, one after another
    std::vector<double> triangle;  // T: k x k, column after column
    double root_n = 1.0;           // sqrt(n)

    // z = P^T (a - origin), k entries.
    std::vector<double> Coordinates(const double* a) const;
    // z = P^T v, k entries: a direction or an objective, without the origin.
    std::vector<double> OfDirection(const double* v) const;
    // P y (d entries): the multiplier x (or direction) with a . x = z . y for every point a of the span.
    std::vector<double> Multiplier(const double* y) const;
    // The point of the span at coordinates z: origin + V T^T z / sqrt(n).
    std::vector<double> Point(const double* z) const;
    // v - V V^T v (d entries): the part of v outside the span.
    std::vector<double> Outside(const double* v) const;
    // How unalike the cloud spreads along the axes: the ratio of the largest to the smallest |T_ll|.
    double SpreadRatio() const;
};

struct CloudSpan {
    int d = 0;
    std::size_t n = 0;
    // The spread (root mean square distance from a flat) below which a direction counts as absent:
    // the rounding of the coordinates themselves, about 32 (min(n, d) + 1) eps R.
    double flat_spread = 0.0;
    // A bound on the distance of any point from the cloud's affine hull as found: the norm of the
    // directions left out, over all points together.
    double distance_bound = 0.0;
    // The cloud spans all d dimensions and spreads about the origin within a factor kWellSpread alike
    // along every direction: the solve runs in the data's own coordinates, and nothing below is formed.
    bool well_spread = false;
    // The coordinates the solve runs in: those of the linear span of the points (no origin), scaled by
    // the cloud's spread about the origin, when their affine hull passes through the origin or is the
    // whole space; otherwise those of the affine hull (its origin the cloud's centre, scaled by the
    // centred cloud's spread), and the hull's distance from the origin with the unit vector from the
    // origin's foot on the hull toward the centre.
    SpanCoordinates coordinates;
    double offset = 0.0;
    std::vector<double> offset_direction;

    bool on_affine_hull() const { return !offset_direction.empty(); }
    // The part of v outside the linear span of the points (d entries).
    std::vector<double> OutsideLinearSpan(const double* v) const;
};

// The least ratio of the smallest to the largest spread about the origin of a cloud solved in its own
// coordinates.
inline constexpr double kWellSpread = 1e-3;

// The span of the n points of d coordinates at `points` (one after another), each coordinate divided
// by its entry of `scales`; `radius` is the largest norm of a scaled point. Claims its buffers from
// `limits` and polls them between the columns of every factorisation.
CloudSpan FindSpan(int d, const double* points, std::size_t n, const std::vector<double>& scales, double radius,
                   SolveLimits& limits);

}  // namespace kelvani
