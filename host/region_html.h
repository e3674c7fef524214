// The region as one self-contained HTML page: the scene travels inside the page as JSON and a small
// inline script draws it on a canvas; nothing is fetched from anywhere.
#pragma once

#include <string>

#include "host/scene.h"
#include "host/scene_layout.h"

namespace kelvani::host {

std::string RegionHtml(const Scene& scene, const SceneLayout& layout);

}  // namespace kelvani::host
