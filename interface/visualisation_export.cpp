// The three visualisation files of a three-dimensional run, one point per line:
//   "tmp_vis_dt.dat"  the origin, then the data cloud;
//   "tmp_vis_fc.dat"  the facets cut into triangles (three lines per triangle), the facets drawn as
//                     triangles first, then those drawn with all their corners;
//   "tmp_vis_rg.dat"  every facet's boundary as segments (two lines per segment), then the segment
//                     from the origin to the objective point.

#include <cstddef>
#include <fstream>
#include <list>
#include <locale>
#include <vector>

#include "kelvani/legacy/result_ag.h"

namespace {

using Corners = std::vector<const std::vector<float>*>;

constexpr std::size_t kDrawnCoordinates = 3;

// Corner indices of the triangles a facet is cut into, three per triangle, in writing order. A
// hexagon gives its three corner triangles and the middle one; any other facet drawn with all its
// corners is taken as a parallelogram and cut along the diagonal from the first to the third corner.
const std::vector<int> kTriangle = {0, 1, 2};
const std::vector<int> kHexagonTriangles = {0, 1, 2, 2, 3, 4, 0, 5, 4, 2, 0, 4};
const std::vector<int> kParallelogramTriangles = {0, 1, 2, 2, 3, 0};

// A text file in the classic locale, so the numbers read the same whatever locale the host set.
std::ofstream OpenForWriting(const char* name) {
    std::ofstream out(name, std::ios::out | std::ios::trunc);
    out.imbue(std::locale::classic());
    return out;
}

// x, y and z of the point, each widened to double in the stream's default formatting.
void WritePoint(std::ostream& out, const std::vector<float>& coordinates) {
    out << static_cast<double>(coordinates[0]) << ' ' << static_cast<double>(coordinates[1]) << ' '
        << static_cast<double>(coordinates[2]) << '\n';
}

void WriteOrigin(std::ostream& out) { out << "0 0 0\n"; }

bool HasDrawnCoordinates(const std::vector<float>& coordinates) {
    return coordinates.size() >= kDrawnCoordinates;
}

// The corners of a facet as they are drawn, in boundary order; empty when the facet has fewer
// corners than its flag needs (three for a triangle, four otherwise) or a corner that lacks a
// coordinate, so that such a facet is left out of both facet files.
Corners DrawnCorners(const Facet& facet) {
    const std::size_t needed = facet.non_triangular ? 4 : 3;
    if (facet.vertices.size() < needed) return {};
    Corners corners;
    for (const ExtremePoint& vertex : facet.vertices) {
        if (!HasDrawnCoordinates(vertex.coordinates)) return {};
        corners.push_back(&vertex.coordinates);
    }
    return corners;
}

const std::vector<int>& TrianglesOf(const Facet& facet, const Corners& corners) {
    if (!facet.non_triangular) return kTriangle;
    return corners.size() == 6 ? kHexagonTriangles : kParallelogramTriangles;
}

void WriteDataFile(const std::vector<Point>& data) {
    std::ofstream out = OpenForWriting("tmp_vis_dt.dat");
    WriteOrigin(out);
    for (const Point& point : data) {
        if (HasDrawnCoordinates(point.coordinates)) WritePoint(out, point.coordinates);
    }
}

// Two passes: first the facets drawn as triangles, then the others, each pass in list order.
void WriteFacetFile(const std::list<Facet>& facets) {
    std::ofstream out = OpenForWriting("tmp_vis_fc.dat");
    for (const bool non_triangular : {false, true}) {
        for (const Facet& facet : facets) {
            if (facet.non_triangular != non_triangular) continue;
            const Corners corners = DrawnCorners(facet);
            if (corners.empty()) continue;
            for (int index : TrianglesOf(facet, corners)) WritePoint(out, *corners[index]);
        }
    }
}

// Every facet once around its boundary, C1 C2, C2 C3, ..., Ck C1; then the objective segment.
void WriteRegionFile(const std::list<Facet>& facets, const std::vector<float>& direction) {
    std::ofstream out = OpenForWriting("tmp_vis_rg.dat");
    for (const Facet& facet : facets) {
        const Corners corners = DrawnCorners(facet);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            WritePoint(out, *corners[i]);
            WritePoint(out, *corners[(i + 1) % corners.size()]);
        }
    }
    WriteOrigin(out);
    WritePoint(out, direction);
}

}  // namespace

void ResultAg::GLSceneToExport() {
    // Only three-dimensional runs are drawn; other runs leave earlier files as they are.
    if (direction.coordinates.size() != kDrawnCoordinates) return;
    WriteDataFile(data);
    WriteFacetFile(facets);
    WriteRegionFile(facets, direction.coordinates);
}
