// What the legend of both pictures says: its lines of text and its key, one entry per kind of thing
// drawn.
#pragma once

#include <string>
#include <vector>

#include "host/scene.h"
#include "host/scene_layout.h"
#include "host/view_style.h"

namespace kelvani::host {

struct LegendKey {
    enum class Swatch { kBox, kDot, kLine, kDashedLine };
    Swatch swatch;
    style::Rgb colour;
    double opacity;
    style::Rgb edge;  // the box's outline
    std::string label;
};

// The scene's own lines, or the outcome and what the scene holds; the first is the headline.
std::vector<std::string> LegendLines(const Scene& scene);

std::vector<LegendKey> LegendKeys(const Scene& scene, const SceneLayout& layout);

}  // namespace kelvani::host
