// ResultAg::GLSceneToExport: the record's points and facets as plain numbers for the 3-D files
// (interface/files/scene_files.h). Only the first three coordinates of a point or corner are drawn; a
// point with fewer is left out, and so is a facet with fewer corners than its flag needs (three for a
// triangle, four otherwise) or with a corner that lacks a coordinate.

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "interface/files/scene_files.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/result_ag.h"

namespace {

constexpr std::size_t kDrawnCoordinates = 3;

bool HasDrawnCoordinates(const std::vector<float>& coordinates) { return coordinates.size() >= kDrawnCoordinates; }

void AppendDrawn(std::vector<double>& flat, const std::vector<float>& coordinates) {
    flat.insert(flat.end(), coordinates.begin(), coordinates.begin() + kDrawnCoordinates);
}

// Whether the facet is drawn: corners enough for its flag, each with three coordinates.
bool IsDrawn(const Facet& facet) {
    const std::size_t needed = facet.non_triangular ? 4 : 3;
    if (facet.vertices.size() < needed) return false;
    for (const ExtremePoint& vertex : facet.vertices) {
        if (!HasDrawnCoordinates(vertex.coordinates)) return false;
    }
    return true;
}

}  // namespace

void ResultAg::GLSceneToExport() {
    // Only three-dimensional runs are drawn; other runs leave earlier files as they are.
    if (direction.coordinates.size() != kDrawnCoordinates) return;
    std::vector<double> points;
    for (const Point& point : data) {
        if (HasDrawnCoordinates(point.coordinates)) AppendDrawn(points, point.coordinates);
    }
    // The drawn facets' corners one after another; each facet points into them once they are all in.
    std::vector<double> corners;
    std::vector<kelvani::DrawnFacet> drawn;
    std::vector<std::size_t> starts;
    for (const Facet& facet : facets) {
        if (!IsDrawn(facet)) continue;
        starts.push_back(corners.size());
        drawn.push_back({nullptr, facet.vertices.size(), !facet.non_triangular});
        for (const ExtremePoint& vertex : facet.vertices) AppendDrawn(corners, vertex.coordinates);
    }
    for (std::size_t f = 0; f < drawn.size(); ++f) drawn[f].corners = corners.data() + starts[f];
    const std::vector<double> objective(direction.coordinates.begin(), direction.coordinates.end());
    const std::optional<std::string> failure =
        kelvani::WriteSceneFiles(points.data(), points.size() / kDrawnCoordinates, static_cast<int>(kDrawnCoordinates),
                                 {}, drawn, objective);
    if (failure) throw kelvani::Error(*failure);
}
