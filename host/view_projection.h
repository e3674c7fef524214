// The orthographic view of the scene: turned about the vertical z axis by a yaw, tilted towards the
// viewer by a pitch, and scaled so that the scene's bounding sphere fills most of the picture. The
// interactive page computes the same projection from the same numbers.
#pragma once

#include "host/vec3.h"

namespace kelvani::host {

struct ViewAngles {
    double yaw;    // radians, about the z axis
    double pitch;  // radians, positive looks down on the scene
};

// The fixed oblique view of the SVG picture, and the page's view before the first drag: from the side
// of positive x, a little towards positive y and from above, so that x points out of the picture, y to
// the right and z up. Of the views from 17 to 37 degrees above the horizon it is the one that sees
// facets whose normals are made of 0 and +-1 (axes, face and space diagonals) least edge-on: none
// closer than 9.7 degrees.
inline constexpr ViewAngles kObliqueView{-1.76, 0.44};

// The view of a flat scene (the plane z = 0): from straight above, x to the right and y up.
inline constexpr ViewAngles kTopView{0.0, 1.5707963267948966};

// The share of the picture's smaller side that the scene's bounding sphere spans at zoom 1.
inline constexpr double kFitFraction = 0.9;

// A projected point: pixels from the picture's top-left corner, and its depth, which grows towards
// the viewer.
struct ScreenPoint {
    double x;
    double y;
    double depth;
};

class ViewProjection {
public:
    ViewProjection(ViewAngles angles, double zoom, Vec3 centre, double radius, double width, double height);

    ScreenPoint Project(const Vec3& p) const;

    // A direction in view coordinates: (right, up, towards the viewer).
    Vec3 Turn(const Vec3& v) const;

private:
    double cos_yaw_, sin_yaw_, cos_pitch_, sin_pitch_;
    double scale_;
    Vec3 centre_;
    double middle_x_, middle_y_;
};

}  // namespace kelvani::host
