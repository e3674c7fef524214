// The convex hull of a finite point set in k >= 2 dimensions, by qhull's reentrant library
// (libqhull_r): its vertices and its facets, coplanar pieces merged into one facet, grown a point at a
// time.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace kelvani {

struct HullFacet {
    // Indices of the input points that are vertices of the facet, ascending.
    std::vector<int> vertices;
    // The facet's hyperplane normal . p + offset = 0, the normal of unit length and pointing out of
    // the hull.
    std::vector<double> normal;
    double offset = 0.0;
    // A number that names the facet while it stands in a growing hull (a facet keeps it when a point
    // is merged into it, loses it when a point beyond it replaces it).
    unsigned id = 0;
};

struct Hull {
    // Indices of the input points that are vertices of the hull, ascending.
    std::vector<int> vertices;
    std::vector<HullFacet> facets;
};

// A hull that grows: the points added after the first ones are joined to it where they lie outside
// (qhull's qh_addpoint), without building it again. The points live in one block that qhull reads in
// place and counts as its own input (so that it names them at once); when the block is full the hull
// is built again round all of them in a block twice the size, its facets' marks carried over by their
// vertices.
class GrowingHull {
public:
    // The hull of the first points, m of k coordinates (point after point), which must span k
    // dimensions; they are points 0 ... m - 1. Room is made for `room` points more before the first
    // rebuild. Throws SolveError with qhull's own message when qhull fails (a flat input, a
    // precision error it cannot repair).
    GrowingHull(int k, const std::vector<double>& points, std::size_t room);
    ~GrowingHull();
    GrowingHull(const GrowingHull&) = delete;
    GrowingHull& operator=(const GrowingHull&) = delete;

    // Adds the next point (k coordinates), which gets the next index whether or not it changes the
    // hull: a point inside the hull or on it, to qhull's precision, leaves it as it is. Returns
    // whether the hull grew. Throws SolveError with qhull's message when qhull fails.
    bool Add(const double* point);

    // The hull as it stands, and the number of its vertices.
    Hull Current() const;
    std::size_t vertex_count() const;

    // Marks the facet of that id as it stands (a mark stays with the facet while it stands, through
    // merges of points coplanar with it), and whether it is marked.
    void Mark(unsigned id);
    bool Marked(unsigned id) const;

private:
    struct Run;
    void Build(std::size_t capacity);
    int count() const { return static_cast<int>(points_.size() / static_cast<std::size_t>(k_)); }

    int k_;
    std::vector<double> points_;  // every point given, never moved while a run reads it
    std::unique_ptr<Run> run_;
};

}  // namespace kelvani
