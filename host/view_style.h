// How the region is drawn: colours, opacities, sizes and the light that shades the facets. Shared by
// the interactive page (which receives these values with the scene) and the SVG picture.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "host/vec3.h"

namespace kelvani::host::style {

struct Rgb {
    int r;
    int g;
    int b;
};

inline constexpr Rgb kBackground{255, 255, 255};
inline constexpr Rgb kFacet{40, 110, 200};
inline constexpr Rgb kFinalFacet{232, 112, 42};
inline constexpr Rgb kFacetEdge{29, 63, 110};
inline constexpr Rgb kFinalEdge{179, 71, 0};
inline constexpr Rgb kPoint{31, 42, 54};
inline constexpr Rgb kRay{192, 57, 43};
inline constexpr Rgb kOrigin{0, 0, 0};
inline constexpr Rgb kWitness{30, 140, 60};
inline constexpr Rgb kAxis{110, 110, 110};
// Nested regions run from the lightest (the outermost) to the darkest (the innermost).
inline constexpr Rgb kOuterLayer{190, 215, 242};
inline constexpr Rgb kInnerLayer{18, 62, 130};
inline constexpr double kNestedOpacity3d = 0.3;
// Nested regions in the plane are nearly opaque, so that the cloud drawn under them still shows.
inline constexpr double kNestedOpacity2d = 0.85;

inline constexpr double kFacetOpacity = 0.4;
inline constexpr double kFinalFacetOpacity = 0.6;

// Sizes in pixels.
inline constexpr double kPointSize = 2.5;
inline constexpr double kEdgeWidth = 1.0;
inline constexpr double kFinalEdgeWidth = 2.5;
inline constexpr double kRayWidth = 2.0;
inline constexpr double kArrowLength = 14.0;
inline constexpr double kOriginRadius = 3.5;
inline constexpr double kHitRadius = 4.5;
inline constexpr double kInsideOriginRadius = 6.0;
inline constexpr double kTickLength = 5.0;
// An entry facet smaller than this on the picture (its widest span) is ringed, the ring this wide.
inline constexpr double kSmallFacetPixels = 16.0;
inline constexpr double kEntryRingRadius = 12.0;

// The light comes from over the viewer's left shoulder, in view coordinates (right, up, toward the
// viewer), unit length. A facet facing it has its full colour, one seen edge-on kDimmest of it.
inline constexpr Vec3 kLight{-0.4, 0.5, 0.7681145747868608};
inline constexpr double kDimmest = 0.7;

// The shading factor of a facet whose unit normal, in view coordinates, is `normal`; both sides of
// a facet are lit alike.
inline double Shade(const Vec3& normal) {
    const double facing = Dot(normal, kLight);
    return kDimmest + (1 - kDimmest) * (facing < 0 ? -facing : facing);
}

// The colour of region `layer` of `layers` nested regions: the facet colour for a single region.
inline Rgb LayerColour(int layer, int layers) {
    if (layers <= 1) return kFacet;
    const double t = static_cast<double>(layer) / (layers - 1);
    const auto mix = [t](int outer, int inner) { return static_cast<int>(outer + t * (inner - outer) + 0.5); };
    return {mix(kOuterLayer.r, kInnerLayer.r), mix(kOuterLayer.g, kInnerLayer.g), mix(kOuterLayer.b, kInnerLayer.b)};
}

// The opacity of the facets' edges: full for a few facets; faint for many, whose edges would hide them.
inline double EdgeOpacity(std::size_t facets) { return facets > 2000 ? 0.1 : facets > 200 ? 0.25 : 1.0; }

inline std::string Css(Rgb c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r & 0xff, c.g & 0xff, c.b & 0xff);
    return text;
}

}  // namespace kelvani::host::style
