// The region's build: the affine hull of the vertices found along the axes and a few more directions,
// then rounds of hulls whose unconfirmed facets are each asked for a vertex beyond them, until none is.

#include "engine/region/exact_region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <utility>

#include "engine/region/convex_hull.h"
#include "geometry/dot.h"

namespace kelvani {
namespace {

using Vector = std::vector<double>;

// A vertex beyond a hull facet by less than this share of the region's radius is on it: the rounding
// of the vertex sums and of the hull's planes stays far below.
constexpr double kBeyond = 1e-9;
// Points the growing hull makes room for before it is first built again (2^20: 24 MB in three
// dimensions, taken only as the hull grows).
constexpr std::size_t kFirstHullRoom = std::size_t{1} << 20;
// Directions asked first besides the axes (both signs of each): enough to start a hull that spans the
// region in most cases; the affine hull search and the refinement find the rest.
constexpr int kExtraStartDirections = 4;

Vector Scaled(const Vector& v, double s) {
    Vector out(v);
    for (double& x : out) x *= s;
    return out;
}

Vector Minus(const Vector& a, const Vector& b) {
    Vector out(a);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] -= b[i];
    return out;
}

// Removes from v its components along the orthonormal `basis`.
void Orthogonalise(Vector& v, const std::vector<Vector>& basis) {
    // Twice, so that what is left is orthogonal to the working precision.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Vector& b : basis) {
            const double along = Dot(v, b);
            for (std::size_t i = 0; i < v.size(); ++i) v[i] -= along * b[i];
        }
    }
}

// The bits of a vertex's coordinates, hashed: vertices are told apart by their exact values.
struct VertexHash {
    std::size_t operator()(const Vector& v) const {
        std::uint64_t hash = 0x9e3779b97f4a7c15ULL;
        for (const double x : v) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &x, sizeof bits);
            hash = (hash ^ bits) * 0x100000001b3ULL;
            hash ^= hash >> 29;
        }
        return static_cast<std::size_t>(hash);
    }
};

// The oracle in the scaled units of the region, counting its vertices.
class RegionVertices {
public:
    explicit RegionVertices(SupportOracle& oracle) : oracle_(oracle), d_(oracle.dimension()) {}

    // max over D of u . a and a vertex that attains it.
    std::pair<double, Vector> Farthest(const Vector& u) {
        Vector down = Scaled(u, -1.0);
        Vector vertex(static_cast<std::size_t>(d_));
        const double lowest = oracle_.Lowest(down.data(), vertex.data());
        return {-lowest, std::move(vertex)};
    }

    // Adds a vertex unless it is known; true when it is new.
    bool Add(const Vector& vertex) {
        if (!known_.emplace(vertex, list_.size()).second) return false;
        list_.push_back(vertex);
        return true;
    }
    // The vertex's place in the list, when it is known.
    std::optional<std::size_t> IndexOf(const Vector& vertex) const {
        const auto at = known_.find(vertex);
        if (at == known_.end()) return std::nullopt;
        return at->second;
    }
    // Keeps the first `count` vertices.
    void KeepFirst(std::size_t count) {
        for (std::size_t j = count; j < list_.size(); ++j) known_.erase(list_[j]);
        if (list_.size() > count) list_.resize(count);
    }

    const std::vector<Vector>& list() const { return list_; }
    int dimension() const { return d_; }

private:
    SupportOracle& oracle_;
    int d_;
    std::unordered_map<Vector, std::size_t, VertexHash> known_;
    std::vector<Vector> list_;
};

// Fixed directions of a simple congruential sequence, so that every build asks the same.
std::vector<Vector> StartDirections(int d) {
    std::vector<Vector> directions;
    for (int i = 0; i < d; ++i) {
        Vector axis(static_cast<std::size_t>(d), 0.0);
        axis[static_cast<std::size_t>(i)] = 1.0;
        directions.push_back(axis);
        directions.push_back(Scaled(axis, -1.0));
    }
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    for (int k = 0; k < kExtraStartDirections; ++k) {
        Vector y(static_cast<std::size_t>(d));
        for (double& x : y) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            x = static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
        }
        directions.push_back(y);
        directions.push_back(Scaled(y, -1.0));
    }
    return directions;
}

// The affine hull of D: a vertex on it and an orthonormal basis of its directions.
struct AffineHull {
    Vector origin;
    std::vector<Vector> basis;

    // Coordinates of v in the basis, from the origin.
    Vector Coordinates(const Vector& v) const {
        const Vector from = Minus(v, origin);
        Vector c;
        for (const Vector& b : basis) c.push_back(Dot(from, b));
        return c;
    }
    // The direction with coordinates c in the basis.
    Vector Direction(const Vector& c, std::size_t d) const {
        Vector u(d, 0.0);
        for (std::size_t j = 0; j < basis.size(); ++j)
            for (std::size_t i = 0; i < d; ++i) u[i] += c[j] * basis[j][i];
        return u;
    }
};

// Adds v - origin to the basis when it leaves the span by more than `tolerance`.
void Widen(AffineHull& hull, const Vector& v, double tolerance) {
    Vector w = Minus(v, hull.origin);
    Orthogonalise(w, hull.basis);
    const double length = Length(w);
    if (length > tolerance) hull.basis.push_back(Scaled(w, 1.0 / length));
}

// Asks the oracle across the span of the vertices found until D is flat along every direction left.
AffineHull FindAffineHull(RegionVertices& vertices, double tolerance) {
    const auto d = static_cast<std::size_t>(vertices.dimension());
    AffineHull hull{vertices.list().front(), {}};
    for (const Vector& v : vertices.list()) Widen(hull, v, tolerance);
    for (;;) {
        if (hull.basis.size() == d) return hull;
        // A basis of what the span leaves out, from the axes.
        std::vector<Vector> across;
        for (std::size_t i = 0; i < d && hull.basis.size() + across.size() < d; ++i) {
            Vector axis(d, 0.0);
            axis[i] = 1.0;
            std::vector<Vector> all(hull.basis);
            all.insert(all.end(), across.begin(), across.end());
            Orthogonalise(axis, all);
            const double length = Length(axis);
            if (length > 1e-6) across.push_back(Scaled(axis, 1.0 / length));
        }
        bool widened = false;
        for (const Vector& z : across) {
            auto [high, top] = vertices.Farthest(z);
            auto [negative_low, bottom] = vertices.Farthest(Scaled(z, -1.0));
            if (high + negative_low <= tolerance) continue;
            vertices.Add(top);
            vertices.Add(bottom);
            const std::size_t before = hull.basis.size();
            Widen(hull, top, tolerance);
            Widen(hull, bottom, tolerance);
            widened = widened || hull.basis.size() > before;
        }
        if (!widened) return hull;
    }
}

// A facet of the hull in the scaled units: its points (indices into the vertices found), its unit
// normal, its term and the hull's name for it.
struct ScaledFacet {
    std::vector<int> points;
    Vector normal;
    double term;
    unsigned id = 0;
};

// The region of a one-dimensional affine hull: the segment from the lowest to the highest vertex
// along its direction, each end a facet.
std::pair<std::vector<int>, std::vector<ScaledFacet>> SegmentOf(const RegionVertices& vertices, const AffineHull& affine) {
    int low = 0, high = 0;
    double low_at = 0.0, high_at = 0.0;
    for (std::size_t j = 0; j < vertices.list().size(); ++j) {
        const double at = affine.Coordinates(vertices.list()[j])[0];
        if (j == 0 || at < low_at) low = static_cast<int>(j), low_at = at;
        if (j == 0 || at > high_at) high = static_cast<int>(j), high_at = at;
    }
    const Vector& b = affine.basis[0];
    std::vector<ScaledFacet> facets;
    facets.push_back({{low}, Scaled(b, -1.0), -Dot(Scaled(b, -1.0), vertices.list()[static_cast<std::size_t>(low)])});
    facets.push_back({{high}, b, -Dot(b, vertices.list()[static_cast<std::size_t>(high)])});
    return {{std::min(low, high), std::max(low, high)}, std::move(facets)};
}

// The facets of a hull inside the affine hull, lifted back to d dimensions.
std::vector<ScaledFacet> Lifted(Hull& hull, const AffineHull& affine, std::size_t d) {
    std::vector<ScaledFacet> facets;
    for (HullFacet& f : hull.facets) {
        const Vector u = affine.Direction(f.normal, d);
        facets.push_back({std::move(f.vertices), u, f.offset - Dot(u, affine.origin), f.id});
    }
    return facets;
}

// Orders a three-dimensional facet's corners around its boundary, counter-clockwise seen from
// outside, from its first (smallest) index.
void OrderAround(RegionFacet& facet, const std::vector<Vector>& points) {
    Vector centre(3, 0.0);
    for (const int v : facet.vertices)
        for (std::size_t i = 0; i < 3; ++i) centre[i] += points[static_cast<std::size_t>(v)][i] / facet.vertices.size();
    const Vector& n = facet.normal;
    Vector e1 = Minus(points[static_cast<std::size_t>(facet.vertices.front())], centre);
    Orthogonalise(e1, {n});
    const Vector e2 = {n[1] * e1[2] - n[2] * e1[1], n[2] * e1[0] - n[0] * e1[2], n[0] * e1[1] - n[1] * e1[0]};
    std::vector<std::pair<double, int>> around;
    for (const int v : facet.vertices) {
        const Vector from = Minus(points[static_cast<std::size_t>(v)], centre);
        double angle = v == facet.vertices.front() ? 0.0 : std::atan2(Dot(from, e2), Dot(from, e1));
        if (angle < 0.0) angle += 2 * M_PI;
        around.push_back({angle, v});
    }
    std::sort(around.begin(), around.end());
    for (std::size_t i = 0; i < around.size(); ++i) facet.vertices[i] = around[i].second;
}

// The hull's vertices and facets in the data's units: vertices in lexicographic order, normals of unit
// length in the span of the region.
ExactRegionShape GivenShape(const EngineRegion& region, const RegionVertices& vertices, const AffineHull& affine,
                            const std::vector<int>& hull_vertices, const std::vector<ScaledFacet>& facets) {
    const auto d = static_cast<std::size_t>(vertices.dimension());
    ExactRegionShape shape;
    shape.dimension = static_cast<int>(d);
    shape.affine_dimension = static_cast<int>(affine.basis.size());

    std::vector<Vector> given;
    for (const int j : hull_vertices) {
        Vector v = vertices.list()[static_cast<std::size_t>(j)];
        for (std::size_t i = 0; i < d; ++i) v[i] *= region.oracle.scales()[i];
        given.push_back(std::move(v));
    }
    std::vector<int> order(given.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&given](int a, int b) { return given[static_cast<std::size_t>(a)] < given[static_cast<std::size_t>(b)]; });
    std::map<int, int> index_of;  // from the index among the vertices found to the result's index
    std::vector<Vector> sorted;
    for (std::size_t r = 0; r < order.size(); ++r) {
        index_of[hull_vertices[static_cast<std::size_t>(order[r])]] = static_cast<int>(r);
        sorted.push_back(given[static_cast<std::size_t>(order[r])]);
    }
    for (const Vector& v : sorted) shape.vertices.insert(shape.vertices.end(), v.begin(), v.end());

    // The span of the region in the data's units, for the normals of a flat region.
    std::vector<Vector> span;
    if (affine.basis.size() < d) {
        for (const Vector& b : affine.basis) {
            Vector w(b);
            for (std::size_t i = 0; i < d; ++i) w[i] *= region.oracle.scales()[i];
            Orthogonalise(w, span);
            span.push_back(Scaled(w, 1.0 / Length(w)));
        }
    }
    for (const ScaledFacet& f : facets) {
        RegionFacet out;
        for (const int p : f.points) {
            const auto at = index_of.find(p);
            if (at != index_of.end()) out.vertices.push_back(at->second);
        }
        std::sort(out.vertices.begin(), out.vertices.end());
        // u' . a' + h = 0 with a' = a / s: the normal u' / s in the data's units.
        Vector normal(f.normal);
        for (std::size_t i = 0; i < d; ++i) normal[i] /= region.oracle.scales()[i];
        if (!span.empty()) {
            Vector in_span(d, 0.0);
            for (const Vector& b : span) {
                const double along = Dot(normal, b);
                for (std::size_t i = 0; i < d; ++i) in_span[i] += along * b[i];
            }
            normal = in_span;
        }
        out.normal = Scaled(normal, 1.0 / Length(normal));
        double on_plane = 0.0;
        for (const int v : out.vertices) on_plane += Dot(out.normal, sorted[static_cast<std::size_t>(v)]);
        out.term = -on_plane / static_cast<double>(out.vertices.size());
        if (d == 3 && out.vertices.size() >= 3) OrderAround(out, sorted);
        if (d == 2 && out.vertices.size() == 2) {
            // Counter-clockwise round the polygon: from the first end to the second along the normal
            // turned a quarter to the left.
            const Vector& a = sorted[static_cast<std::size_t>(out.vertices[0])];
            const Vector& b = sorted[static_cast<std::size_t>(out.vertices[1])];
            if ((b[0] - a[0]) * -out.normal[1] + (b[1] - a[1]) * out.normal[0] < 0) std::swap(out.vertices[0], out.vertices[1]);
        }
        shape.facets.push_back(std::move(out));
    }
    std::sort(shape.facets.begin(), shape.facets.end(),
              [](const RegionFacet& a, const RegionFacet& b) {
                  std::vector<int> x(a.vertices), y(b.vertices);
                  std::sort(x.begin(), x.end());
                  std::sort(y.begin(), y.end());
                  return x < y;
              });
    return shape;
}

}  // namespace

ExactRegionShape BuildExactRegion(EngineRegion& region, std::size_t max_vertices) {
    SupportOracle& oracle = region.oracle;
    const int calls_before = oracle.calls();
    const auto d = static_cast<std::size_t>(oracle.dimension());
    RegionVertices vertices(oracle);
    for (const Vector& y : StartDirections(oracle.dimension())) vertices.Add(vertices.Farthest(y).second);

    double radius = 0.0;
    for (const Vector& v : vertices.list()) radius = std::max(radius, Length(v));
    const double tolerance = kBeyond * (radius > 0.0 ? radius : 1.0);
    AffineHull affine = FindAffineHull(vertices, tolerance);
    bool complete = true;
    if (vertices.list().size() > max_vertices) {
        // Past the limit from the start: the hull of the first vertices, if they span the region.
        complete = false;
        vertices.KeepFirst(max_vertices);
        AffineHull kept{vertices.list().front(), {}};
        for (const Vector& v : vertices.list()) Widen(kept, v, tolerance);
        if (kept.basis.size() < affine.basis.size() || vertices.list().size() <= affine.basis.size()) {
            ExactRegionShape none;
            none.dimension = static_cast<int>(d);
            none.complete = false;
            none.oracle_calls = oracle.calls() - calls_before;
            return none;
        }
        affine = std::move(kept);
    }

    std::vector<int> hull_vertices = {0};
    std::vector<ScaledFacet> facets;
    const std::size_t k = affine.basis.size();
    if (k == 1) {
        std::tie(hull_vertices, facets) = SegmentOf(vertices, affine);
    } else if (k >= 2) {
        // Every vertex found goes to the hull (a vertex's index is its point's), which grows round the
        // ones beyond it. Facets found to be facets of D, by the hull's names for them, are not asked
        // again: nothing is ever added beyond them.
        std::vector<double> coordinates;
        for (const Vector& v : vertices.list()) {
            const Vector c = affine.Coordinates(v);
            coordinates.insert(coordinates.end(), c.begin(), c.end());
        }
        GrowingHull hull(static_cast<int>(k), coordinates, std::min<std::size_t>(max_vertices, kFirstHullRoom));
        for (;;) {
            Hull current = hull.Current();
            facets = Lifted(current, affine, d);
            hull_vertices = std::move(current.vertices);
            if (!complete) break;
            // Every facet not known to be D's asks the oracle, and what it finds beyond joins the hull
            // at once: facets it replaces may still ask (they find vertices of D all the same).
            const std::size_t round_start = vertices.list().size();
            for (const ScaledFacet& f : facets) {
                if (hull.Marked(f.id)) continue;
                auto [farthest, vertex] = vertices.Farthest(f.normal);
                const std::optional<std::size_t> known = vertices.IndexOf(vertex);
                if (!(farthest + f.term > tolerance) || (known && *known < round_start)) {
                    // Nothing beyond it, or only a vertex the hull held before the round (on it to the
                    // hull's precision): a facet of D.
                    hull.Mark(f.id);
                    continue;
                }
                if (known) continue;  // joined in this round, beyond another facet and this one
                if (hull.vertex_count() == max_vertices) {
                    complete = false;
                    break;
                }
                // A vertex of D, unless its bits differ from a vertex already held only by the rounding
                // of its sum (then the hull leaves it out).
                vertices.Add(vertex);
                hull.Add(affine.Coordinates(vertices.list().back()).data());
            }
            if (complete && vertices.list().size() == round_start) break;
        }
    }
    ExactRegionShape shape = GivenShape(region, vertices, affine, hull_vertices, facets);
    shape.complete = complete;
    shape.oracle_calls = oracle.calls() - calls_before;
    return shape;
}

}  // namespace kelvani
