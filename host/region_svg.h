// The region as a static SVG picture from the fixed oblique view, for papers and reports.
#pragma once

#include <string>

#include "host/scene.h"
#include "host/scene_layout.h"

namespace kelvani::host {

inline constexpr int kSvgWidth = 800;
inline constexpr int kSvgHeight = 600;

// Everything is drawn far to near (painter's order), so parts behind a translucent facet show
// through it: one <polygon> per triangle of the scene, a <line> per boundary segment and per piece
// of the objective ray, a <circle> per data point, and the legend on top.
std::string RegionSvg(const Scene& scene, const SceneLayout& layout);

}  // namespace kelvani::host
