// The facet the ray enters through, found by Newton's method on the oracle's vertices and then by
// turns across the facets' edges towards the ray point, and its neighbours by one turn across each
// edge (in two dimensions, across each end).

#include "engine/region/facets_around.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "engine/region/region_face.h"
#include "geometry/dot.h"

namespace kelvani {
namespace {

using Vector = std::vector<double>;

// Neighbours are found for a facet of at most this many edges (a facet's block of thousands of tied
// points, or a flat region that is its own facet, can have thousands; a picture needs none of them).
constexpr std::size_t kMostNeighbours = 64;
// Turns of the walk from the start to the facet the ray enters, at most.
constexpr int kMostWalkTurns = 4096;
// The ray point lies on a facet when it is outside none of its edges by more than this share of the
// facet's extent.
constexpr double kOnFacet = 1e-9;
// Newton's steps towards the entry facet's normal: the tilt of the first derivative (radians), the
// narrowest, and the steps at most.
constexpr double kFirstTilt = 1e-4;
constexpr double kLastTilt = 1e-12;
constexpr int kMostNewtonSteps = 30;

Vector Unit(Vector v) {
    const double length = Length(v);
    for (double& x : v) x /= length;
    return v;
}

Vector Cross(const Vector& a, const Vector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The region's farthest point along a direction given in the units of its points.
class GivenSupport {
public:
    GivenSupport(SupportOracle& oracle, SolveLimits& limits) : oracle_(oracle), limits_(limits) {}

    // max over D of y . a and a vertex of D that attains it: the oracle's lowest point along -y, the
    // direction and the vertex carried through the column scales.
    std::pair<double, Vector> Farthest(const Vector& y) {
        limits_.Poll();
        const auto& scales = oracle_.scales();
        Vector down(y.size());
        for (std::size_t i = 0; i < y.size(); ++i) down[i] = -y[i] * scales[i];
        Vector vertex(y.size());
        const double lowest = oracle_.Lowest(down.data(), vertex.data());
        for (std::size_t i = 0; i < y.size(); ++i) vertex[i] *= scales[i];
        return {-lowest, std::move(vertex)};
    }

private:
    SupportOracle& oracle_;
    SolveLimits& limits_;
};

// Unit vectors that with u make an orthonormal basis, from the axes.
std::vector<Vector> Across(const Vector& u) {
    const std::size_t d = u.size();
    std::vector<Vector> basis = {u};
    for (std::size_t axis = 0; axis < d && basis.size() < d; ++axis) {
        Vector e(d, 0.0);
        e[axis] = 1.0;
        for (int pass = 0; pass < 2; ++pass) {
            for (const Vector& b : basis) {
                const double along = Dot(e, b);
                for (std::size_t i = 0; i < d; ++i) e[i] -= along * b[i];
            }
        }
        if (Length(e) > 1e-3) basis.push_back(Unit(std::move(e)));
    }
    basis.erase(basis.begin());
    return basis;
}

// A normal whose farthest vertex of D lies near the ray along c, from the solve's normal u0 (accurate
// to the solve's tolerance): Newton's method on the map from a normal to its farthest vertex, whose
// distance from the ray, in the plane across c, vanishes where the normal is the entry facet's. D is
// a polytope, so the map is constant inside each vertex's cone of normals; seen over tilts far wider
// than those cones it is smooth, and its derivative is taken over such tilts (and kept up to date by
// Broyden's update), taken afresh over narrower ones when a step fails. The steps stop once they no
// longer bring the vertex nearer; the walk then finishes on the facets.
Vector NormalNearRay(GivenSupport& support, const Vector& c, const Vector& u0) {
    const std::size_t d = u0.size();
    const std::vector<Vector> tilts = Across(u0);         // d - 1 directions across u0
    const std::vector<Vector> off_ray = Across(Unit(c));  // d - 1 directions across the ray
    const auto normal_at = [&](const Vector& at) {
        Vector m(u0);
        for (std::size_t k = 0; k < at.size(); ++k)
            for (std::size_t i = 0; i < d; ++i) m[i] += at[k] * tilts[k][i];
        return Unit(std::move(m));
    };
    const auto miss = [&](const Vector& at) {
        const Vector vertex = support.Farthest(normal_at(at)).second;
        Vector r;
        for (const Vector& s : off_ray) r.push_back(Dot(vertex, s));
        return r;
    };
    Vector at(d - 1, 0.0);
    double step = kFirstTilt;
    Vector r = miss(at);
    // The derivative, as columns over the tilts, taken over tilts of `step` (d - 1 calls), then kept
    // up to date by Broyden's update from each step's own change (no more calls).
    std::vector<Vector> columns;
    const auto derivative = [&] {
        columns.clear();
        for (std::size_t k = 0; k + 1 < d; ++k) {
            Vector moved(at);
            moved[k] += step;
            const Vector rk = miss(moved);
            Vector column(d - 1);
            for (std::size_t i = 0; i + 1 < d; ++i) column[i] = (rk[i] - r[i]) / step;
            columns.push_back(std::move(column));
        }
    };
    derivative();
    // Steps in a row that brought the vertex no nearer; two end the search.
    int misses = 0;
    for (int iteration = 0; iteration < kMostNewtonSteps && misses < 2; ++iteration) {
        // J delta = -r, for d - 1 = 1 or 2 unknowns.
        const double det = d == 2 ? columns[0][0] : columns[0][0] * columns[1][1] - columns[1][0] * columns[0][1];
        if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) {
            // The tilts stayed inside the vertex's cone of normals: wider ones, once.
            ++misses;
            step *= 10.0;
            derivative();
            continue;
        }
        Vector delta(d - 1, 0.0);
        if (d == 2) {
            delta[0] = -r[0] / det;
        } else {
            delta[0] = (-r[0] * columns[1][1] + r[1] * columns[1][0]) / det;
            delta[1] = (-r[1] * columns[0][0] + r[0] * columns[0][1]) / det;
        }
        const double length = Length(delta);
        if (!std::isfinite(length)) break;
        Vector next(at);
        for (std::size_t k = 0; k + 1 < d; ++k) next[k] += delta[k];
        const Vector r_next = miss(next);
        if (!(Length(r_next) < Length(r))) {
            // No nearer: the step is below what the vertices' cones resolve, or the derivative is
            // stale; a fresh one over tilts a tenth of the step.
            ++misses;
            step = std::max(length / 10.0, kLastTilt);
            derivative();
            continue;
        }
        // Broyden: J += (change - J delta) delta^T / |delta|^2.
        for (std::size_t i = 0; i + 1 < d; ++i) {
            double predicted = 0.0;
            for (std::size_t k = 0; k + 1 < d; ++k) predicted += columns[k][i] * delta[k];
            const double surprise = (r_next[i] - r[i]) - predicted;
            for (std::size_t k = 0; k + 1 < d; ++k) columns[k][i] += surprise * delta[k] / (length * length);
        }
        misses = 0;
        at = std::move(next);
        r = r_next;
    }
    return normal_at(at);
}

// The point where the ray along c meets the plane of `face`.
Vector RayPoint(const RegionFace& face, const Vector& c) {
    const double t = -face.h() / Dot(face.normal(), c);
    Vector point(c);
    for (double& x : point) x *= t;
    return point;
}

// Of the face's edges (d = 3: from each corner to the next; d = 2: its two ends), the one the point
// lies farthest outside of, as the outward direction across it in the face's plane, with how far.
std::pair<Vector, double> FarthestOutside(const RegionFace& face, const Vector& corners, const Vector& point) {
    const std::size_t d = face.normal().size();
    const std::size_t count = corners.size() / d;
    Vector across;
    double outside = -INFINITY;
    const auto corner = [&](std::size_t k) { return Vector(&corners[(k % count) * d], &corners[(k % count) * d] + d); };
    if (d == 2) {
        const Vector left = {-face.normal()[1], face.normal()[0]};
        const double at = Dot(point, left);
        const double before = Dot(corner(0), left) - at;
        const double after = at - Dot(corner(count - 1), left);
        if (before > after) return {Vector{-left[0], -left[1]}, before};
        return {left, after};
    }
    for (std::size_t k = 0; k < count; ++k) {
        const Vector a = corner(k);
        const Vector b = corner(k + 1);
        Vector out = Unit(Cross({b[0] - a[0], b[1] - a[1], b[2] - a[2]}, face.normal()));
        const double by = Dot(out, {point[0] - a[0], point[1] - a[1], point[2] - a[2]});
        if (by > outside) outside = by, across = std::move(out);
    }
    return {across, outside};
}

// The size of a face: the largest distance of a corner from the first.
double Extent(const Vector& corners, std::size_t d) {
    double extent = 0.0;
    for (std::size_t k = d; k < corners.size(); k += d) {
        double squares = 0.0;
        for (std::size_t i = 0; i < d; ++i) squares += (corners[k + i] - corners[i]) * (corners[k + i] - corners[i]);
        extent = std::max(extent, std::sqrt(squares));
    }
    return extent;
}

// The facet the ray along c enters D through: the face along `start` raised to a facet by turns
// towards the ray, then turned across the edge the ray point lies farthest outside of until it lies
// on the facet. None when a turn finds no face (a region flat across the ray).
std::optional<RegionFace> EntryFacet(FaceReader& reader, const Vector& start, const Vector& c) {
    const std::size_t d = start.size();
    RegionFace face = reader.Read(start);
    // A flat region is its own face, and the ray, which meets it, meets it there.
    if (face.whole()) return face;
    for (int turn = 0; turn < kMostWalkTurns; ++turn) {
        std::optional<RegionFace> next;
        if (face.face_dimension() + 1 < static_cast<int>(d)) {
            // Towards the ray point, across the face and its normal (any such direction will do when
            // the ray point lies on the face).
            Vector towards = RayPoint(face, c);
            const Vector on_face = face.Farthest(face.normal());
            for (std::size_t i = 0; i < d; ++i) towards[i] -= on_face[i];
            std::vector<Vector> across = face.span();
            across.insert(across.begin(), face.normal());
            for (int pass = 0; pass < 2; ++pass) {
                for (const Vector& b : across) {
                    const double along = Dot(towards, b);
                    for (std::size_t i = 0; i < d; ++i) towards[i] -= along * b[i];
                }
            }
            if (!(Length(towards) > 0.0)) towards = Across(face.normal()).at(static_cast<std::size_t>(face.face_dimension()));
            next = reader.Turn(face, towards);
        } else {
            const Vector corners = face.Corners();
            const auto [across, outside] = FarthestOutside(face, corners, RayPoint(face, c));
            if (!(outside > kOnFacet * Extent(corners, d))) return face;
            next = reader.Turn(face, across);
        }
        if (!next) return std::nullopt;
        face = std::move(*next);
    }
    return face;
}

}  // namespace

std::vector<FacetRecord> FacetsAroundOptimum(EngineRegion& region, const std::vector<double>& objective,
                                             const std::vector<double>& normal, double h, SolveLimits& limits) {
    const int d = region.oracle.dimension();
    if (d != 2 && d != 3) return {FacetRecord{normal, h, {}}};
    FaceReader reader(region.oracle, limits);
    GivenSupport support(region.oracle, limits);
    const Vector start = NormalNearRay(support, objective, Unit(normal));
    const std::optional<RegionFace> entry = EntryFacet(reader, start, objective);
    if (!entry) return {FacetRecord{normal, h, {}}};
    const RegionFace& face = *entry;
    const Vector corners = face.Corners();
    const Vector& u = face.normal();
    const std::size_t count = corners.size() / static_cast<std::size_t>(d);
    const auto corner = [&](std::size_t k) {
        return Vector(corners.begin() + static_cast<std::ptrdiff_t>(k * d), corners.begin() + static_cast<std::ptrdiff_t>((k + 1) * d));
    };

    std::vector<FacetRecord> records;
    const auto add_neighbour = [&](const Vector& across) {
        if (const std::optional<RegionFace> next = reader.Turn(face, across)) {
            records.push_back({next->normal(), next->h(), next->Corners()});
        }
    };
    if (d == 2) {
        // The corners run along the normal turned a quarter to the left.
        const Vector left = {-u[1], u[0]};
        add_neighbour({-left[0], -left[1]});
        add_neighbour(left);
    } else if (count <= kMostNeighbours) {
        // Across each edge, outward in the facet's plane: the edge's direction times the normal, as the
        // corners run counter-clockwise seen from outside.
        for (std::size_t k = 0; k < count; ++k) {
            const Vector a = corner(k);
            const Vector b = corner((k + 1) % count);
            add_neighbour(Cross({b[0] - a[0], b[1] - a[1], b[2] - a[2]}, u));
        }
    }
    records.push_back({u, face.h(), corners});
    return records;
}

}  // namespace kelvani
