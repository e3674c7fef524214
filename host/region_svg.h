// The region as a static SVG picture from the fixed oblique view, for papers and reports.
#pragma once

#include <string>

#include "host/scene.h"
#include "host/scene_layout.h"

namespace kelvani::host {

// The scene fills an 800 x 600 area; the legend is a strip below it (18 pixels a line of text, and
// the key), so it never hides the region.
inline constexpr int kSvgWidth = 800;
inline constexpr int kSvgSceneHeight = 600;

// The axes (a <line class="axis"> each, ticks and their values) come first, under everything. Then
// everything is drawn far to near (painter's order), so parts behind a translucent facet show
// through it: one <polygon> per triangle of the scene, a <line> per boundary segment and per piece
// of the objective ray, a <circle> per data point; then the legend. A flat scene is drawn from above,
// region by region from the outermost, and its points, the ray and the marks over the regions. The triangles are drawn
// without edge smoothing so that no seams show where they meet; the boundary lines cover their rims.
std::string RegionSvg(const Scene& scene, const SceneLayout& layout);

}  // namespace kelvani::host
