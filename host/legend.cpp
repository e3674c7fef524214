// The legend's text (outcome, x, c.x, c, b, kind, alpha, n, what was drawn) and its key, built from
// the scene alone so that the page and the SVG picture say the same.

#include "host/legend.h"

#include <algorithm>
#include <string>

namespace kelvani::host {

namespace st = style;

std::vector<std::string> LegendLines(const Scene& scene) {
    if (!scene.legend.empty()) return scene.legend;
    return {DescribeOutcome(scene.report), DescribeContents(scene)};
}

// The keys come out in a fixed order: region boxes, the ray's facet, points, ray, witness, origin.
// The region, point and origin keys are present for any scene; the others depend on what the
// layout holds. Dots and lines repeat their colour as the edge, since only a box has an outline.
std::vector<LegendKey> LegendKeys(const Scene& scene, const SceneLayout& layout) {
    using Swatch = LegendKey::Swatch;
    std::vector<LegendKey> keys;
    const int layers = static_cast<int>(scene.layers.size());
    // Two or more layers get an opaque box each, coloured by position and labelled with the
    // layer's name; one layer or none gets a single translucent box.
    if (layers > 1) {
        for (int layer = 0; layer < layers; ++layer) {
            keys.push_back({Swatch::kBox, st::LayerColour(layer, layers), 1.0, st::kInnerLayer,
                            scene.layers[static_cast<std::size_t>(layer)]});
        }
    } else {
        // A scene without legend lines of its own is labelled as a walk. Otherwise a lone layer
        // gives its name, and a scene with no layers falls back to "region".
        keys.push_back({Swatch::kBox, st::kFacet, 0.6, st::kFacetEdge,
                        scene.legend.empty() ? "facets the walk stood on" : layers == 1 ? scene.layers[0] : "region"});
    }
    // The flags may all be false, and then the key would name something absent from the picture.
    if (std::find(layout.final_facets.begin(), layout.final_facets.end(), true) != layout.final_facets.end()) {
        keys.push_back({Swatch::kBox, st::kFinalFacet, 0.8, st::kFinalEdge,
                        "facet the ray enters through (ringed when too small to see)"});
    }
    // With 500 of 2000 points drawn the label ends in "(an even sample of 500 of 2000)"; with all
    // of them drawn nothing is added.
    const std::string sample = layout.drawn_points.size() < scene.points.size()
                                   ? " (an even sample of " + std::to_string(layout.drawn_points.size()) + " of " +
                                         std::to_string(scene.points.size()) + ")"
                                   : "";
    keys.push_back({Swatch::kDot, st::kPoint, 1.0, st::kPoint, "data points" + sample});
    if (layout.ray_end) keys.push_back({Swatch::kLine, st::kRay, 1.0, st::kRay, "objective ray"});
    if (layout.witness_end) {
        keys.push_back({Swatch::kDashedLine, st::kWitness, 1.0, st::kWitness, "witness y: c.y < 0, a.y > 0 on the region"});
    }
    keys.push_back({Swatch::kDot, st::kOrigin, 1.0, st::kOrigin, scene.origin_inside ? "origin (inside the region)" : "origin"});
    return keys;
}

}  // namespace kelvani::host
