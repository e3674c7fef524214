// The region as one self-contained HTML page: the scene travels inside the page as JSON and a small
// inline script draws it on a canvas; nothing is fetched from anywhere. The page fills each facet as
// one polygon through its boundary; the triangles of the facet file are what the SVG picture draws.
#pragma once

#include <string>

#include "host/scene.h"
#include "host/scene_layout.h"

namespace kelvani::host {

std::string RegionHtml(const Scene& scene, const SceneLayout& layout);

}  // namespace kelvani::host
