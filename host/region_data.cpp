// The region copied out of kelvani_region's result, its counts as printed, and the region written as
// JSON and as an OFF file: numbers with the digits that give the doubles back exactly.

#include "host/region_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include <nlohmann/json.hpp>

#include "kelvani/legacy/error.h"

namespace kelvani::host {
namespace {

// The fewest digits that give the double back.
std::string Exact(double value) {
    // std::to_chars writes no terminating zero, so the string is cut at the returned end. The
    // shortest form of a double takes at most 24 characters, which fit in 32, and the locale plays
    // no part in it.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// The region of kelvani_region, released when it goes out of scope.
class LibraryRegion {
public:
    // The status is not looked at here; the caller reads it from raw(). raw_ is already zeroed
    // when the library fills it, because members are initialised before the constructor's body
    // runs.
    LibraryRegion(const Library& library, const Cloud& cloud, const std::string& kind, double alpha, int max_vertices)
        : library_(library) {
        library.region(cloud.dimension, cloud.size(), cloud.points.data(), kind.c_str(), alpha, nullptr, max_vertices,
                       &raw_);
    }
    ~LibraryRegion() { library_.free_region(&raw_); }
    // A copy would hold the same raw_ and free it a second time.
    LibraryRegion(const LibraryRegion&) = delete;
    LibraryRegion& operator=(const LibraryRegion&) = delete;
    const kelvani_region_result& raw() const { return raw_; }

private:
    // Held by reference for the destructor's call, so the Library must outlive this object.
    const Library& library_;
    kelvani_region_result raw_{};
};

// The polygon of a region in the plane, or of a flat region in space: its vertices in order round it,
// by their angle about the centre in the plane they span (counter-clockwise for a region in the plane).
std::vector<int> PolygonCycle(const RegionData& region) {
    const int d = region.dimension;
    const int count = region.vertex_count();
    // The mean of the vertices lies inside their convex hull, so sorting by angle about it walks
    // the outline without crossings.
    std::vector<double> centre(static_cast<std::size_t>(d), 0.0);
    for (int v = 0; v < count; ++v)
        for (int i = 0; i < d; ++i) centre[static_cast<std::size_t>(i)] += region.vertex(v)[i] / count;
    const auto from_centre = [&](int v) {
        std::vector<double> w(static_cast<std::size_t>(d));
        for (int i = 0; i < d; ++i) w[static_cast<std::size_t>(i)] = region.vertex(v)[i] - centre[static_cast<std::size_t>(i)];
        return w;
    };
    const auto dot = [d](const std::vector<double>& a, const std::vector<double>& b) {
        double sum = 0.0;
        for (int i = 0; i < d; ++i) sum += a[static_cast<std::size_t>(i)] * b[static_cast<std::size_t>(i)];
        return sum;
    };
    // Two orthonormal directions of the plane: the axes for d = 2, else from the vertices.
    std::vector<double> e1(static_cast<std::size_t>(d), 0.0), e2(static_cast<std::size_t>(d), 0.0);
    // Fixed axes make growing angles run counter-clockwise. In space the direction depends on
    // which vertices are picked below.
    if (d == 2) {
        e1[0] = 1.0;
        e2[1] = 1.0;
    } else {
        // The vertex farthest from the centre gives the first direction. The division needs two
        // distinct vertices at least, which a region of affine dimension 2 has; RegionOff calls
        // this for no other.
        double longest = 0.0;
        for (int v = 0; v < count; ++v) {
            const std::vector<double> w = from_centre(v);
            if (dot(w, w) > longest) longest = dot(w, w), e1 = w;
        }
        for (double& x : e1) x /= std::sqrt(longest);
        double widest = 0.0;
        for (int v = 0; v < count; ++v) {
            std::vector<double> w = from_centre(v);
            // Taking away the part along e1 leaves the part at right angles to it. The largest
            // such remainder becomes e2, so the divisor is as far from zero as the vertices allow.
            const double along = dot(w, e1);
            for (int i = 0; i < d; ++i) w[static_cast<std::size_t>(i)] -= along * e1[static_cast<std::size_t>(i)];
            if (dot(w, w) > widest) widest = dot(w, w), e2 = w;
        }
        for (double& x : e2) x /= std::sqrt(widest);
    }
    std::vector<std::pair<double, int>> around;
    for (int v = 0; v < count; ++v) {
        const std::vector<double> w = from_centre(v);
        // For vertices (0,0), (2,2), (2,0), (0,2) the centre is (1,1) and the angles are about
        // -2.36, 0.79, -0.79 and 2.36, so the cycle is 0, 2, 1, 3.
        around.emplace_back(std::atan2(dot(w, e2), dot(w, e1)), v);
    }
    std::sort(around.begin(), around.end());
    std::vector<int> cycle;
    for (const auto& [angle, v] : around) cycle.push_back(v);
    return cycle;
}

}  // namespace

RegionData BuildRegion(const Library& library, const Cloud& cloud, const std::string& kind, double alpha,
                       int max_vertices) {
    // Frees the library's arrays on return and on a throw, so everything the caller keeps is
    // copied into `region` below.
    const LibraryRegion built(library, cloud, kind, alpha, max_vertices);
    const kelvani_region_result& r = built.raw();
    // A region past the vertex limit still carries a usable hull, so it goes on and is marked
    // incomplete instead of throwing.
    if (r.status != KELVANI_REGION_BUILT && r.status != KELVANI_REGION_TOO_LARGE) {
        throw Error("the region for alpha = " + Exact(alpha) + ": " + r.error);
    }
    RegionData region;
    region.alpha = alpha;
    region.dimension = r.dimension;
    region.affine_dimension = r.affine_dimension;
    region.oracle_calls = r.oracle_calls;
    region.complete = r.status == KELVANI_REGION_BUILT;
    if (!region.complete) region.warning = r.error;
    // Widened before multiplying, so that vertex count times dimension is not computed in int.
    region.vertices.assign(r.vertices, r.vertices + static_cast<std::ptrdiff_t>(r.vertex_count) * r.dimension);
    for (int f = 0; f < r.facet_count; ++f) {
        const kelvani_region_facet& facet = r.facets[f];
        region.facets.push_back({std::vector<int>(facet.vertices, facet.vertices + facet.vertex_count),
                                 std::vector<double>(facet.normal, facet.normal + r.dimension), facet.h});
    }
    return region;
}

std::string RegionCounts(const RegionData& region) {
    char line[256];
    const std::string flat = region.affine_dimension < region.dimension
                                 ? ", flat: spans " + std::to_string(region.affine_dimension) + " dimensions"
                                 : "";
    // snprintf cuts a line that would pass 255 characters instead of overrunning the buffer.
    std::snprintf(line, sizeof line, "alpha %-8g %d vertices, %zu facets%s (%d oracle calls)%s", region.alpha,
                  region.vertex_count(), region.facets.size(), flat.c_str(), region.oracle_calls,
                  region.complete ? "" : ", partial: the hull of the first vertices found");
    return line;
}

std::string RegionsJson(const Cloud& cloud, const std::string& kind, const std::vector<RegionData>& regions) {
    using nlohmann::ordered_json;
    // ordered_json keeps keys in the order they are added, so the document's layout follows this
    // code.
    ordered_json list = ordered_json::array();
    for (const RegionData& region : regions) {
        ordered_json vertices = ordered_json::array();
        for (int v = 0; v < region.vertex_count(); ++v) {
            vertices.push_back(std::vector<double>(region.vertex(v), region.vertex(v) + region.dimension));
        }
        ordered_json facets = ordered_json::array();
        for (const RegionFacetData& facet : region.facets) {
            facets.push_back({{"vertices", facet.vertices}, {"normal", facet.normal}, {"offset", facet.h}});
        }
        ordered_json entry = {{"alpha", region.alpha},
                              {"complete", region.complete},
                              {"affine_dimension", region.affine_dimension},
                              {"vertex_count", region.vertex_count()},
                              {"facet_count", region.facets.size()},
                              {"oracle_calls", region.oracle_calls}};
        // Added before the two long arrays, so the warning stands beside the counts.
        if (!region.complete) entry["warning"] = region.warning;
        entry["vertices"] = std::move(vertices);
        entry["facets"] = std::move(facets);
        list.push_back(std::move(entry));
    }
    const ordered_json document = {{"dimension", cloud.dimension},
                                   {"points", cloud.size()},
                                   {"kind", kind},
                                   {"regions", std::move(list)}};
    // Indents by one space. Bytes of `kind` or a warning that are not valid UTF-8 become the
    // replacement character, where the default handler would throw.
    return document.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string RegionOff(const RegionData& region) {
    const int d = region.dimension;
    if (d != 2 && d != 3) {
        throw Error("an OFF file holds a region in two or three dimensions; this one has " + std::to_string(d));
    }
    // Stays empty for a segment or a point, whose file then lists vertices and no faces.
    std::vector<std::vector<int>> faces;
    if (region.affine_dimension == 3) {
        for (const RegionFacetData& facet : region.facets) faces.push_back(facet.vertices);
    } else if (region.affine_dimension == 2) {
        // For d = 2 the facets are edges, not a face, so the polygon is put together from the
        // vertices.
        faces.push_back(PolygonCycle(region));
    }
    // The header counts vertices, faces and edges, with the edges given as 0: a square gives "4 1
    // 0".
    std::string off = "OFF\n" + std::to_string(region.vertex_count()) + " " + std::to_string(faces.size()) + " 0\n";
    for (int v = 0; v < region.vertex_count(); ++v) {
        const double* p = region.vertex(v);
        // p[2] is read for d = 3 alone; for d = 2 it would be the next vertex's first coordinate,
        // or past the end.
        off += Exact(p[0]) + " " + Exact(p[1]) + " " + (d == 3 ? Exact(p[2]) : std::string("0")) + "\n";
    }
    // Each face line starts with its number of vertices: the cycle 0, 2, 1, 3 is written "4 0 2 1
    // 3".
    for (const std::vector<int>& face : faces) {
        off += std::to_string(face.size());
        for (const int v : face) off += " " + std::to_string(v);
        off += "\n";
    }
    return off;
}

}  // namespace kelvani::host
