// Scenes for the viewer's tests, written into a folder the way a three-dimensional solve leaves
// them: the library's own export writes the three visualisation files, and a report goes beside them.
#pragma once

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kelvani/legacy/facet.h"
#include "kelvani/legacy/point.h"
#include "kelvani/legacy/result_ag.h"
#include "support/temp_folder.h"

namespace kelvani::testing {

inline const std::string kOptimalReport = "The optimal solution of the SLP is: \n( 0.5, -1, 2e-07,  )\n";

inline Point PointAt(std::vector<float> coordinates) {
    Point p(static_cast<int>(coordinates.size()));
    p.coordinates = std::move(coordinates);
    return p;
}

// A facet with the given corners in boundary order, drawn as a triangle unless `non_triangular`.
inline Facet FacetThrough(bool non_triangular, const std::vector<std::array<float, 3>>& corners) {
    Facet facet;
    facet.non_triangular = non_triangular;
    for (const auto& c : corners) facet.vertices.push_back(ExtremePoint{3, {c[0], c[1], c[2]}});
    return facet;
}

// Writes the scene into `folder`, which must be the current folder (the export writes there).
inline void ExportScene(const TempFolder& folder, ResultAg result, const std::string& report) {
    if (!std::filesystem::equivalent(std::filesystem::current_path(), folder.path())) {
        throw std::logic_error("ExportScene needs its folder to be the current one");
    }
    result.GLSceneToExport();
    folder.Write("slp-WMTR.dat", report);
}

}  // namespace kelvani::testing
