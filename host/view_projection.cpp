// The view's arithmetic: a turn by the yaw about z, a tilt by the pitch towards the viewer, then the
// scale that fits the bounding sphere, with screen y growing downward.

#include "host/view_projection.h"

#include <algorithm>
#include <cmath>

namespace kelvani::host {

ViewProjection::ViewProjection(ViewAngles angles, double zoom, Vec3 centre, double radius, double width,
                               double height)
    : cos_yaw_(std::cos(angles.yaw)),
      sin_yaw_(std::sin(angles.yaw)),
      cos_pitch_(std::cos(angles.pitch)),
      sin_pitch_(std::sin(angles.pitch)),
      scale_(zoom * kFitFraction * std::min(width, height) / (2 * radius)),
      centre_(centre),
      middle_x_(width / 2),
      middle_y_(height / 2) {}

Vec3 ViewProjection::Turn(const Vec3& v) const {
    const double x = cos_yaw_ * v.x - sin_yaw_ * v.y;
    const double y = sin_yaw_ * v.x + cos_yaw_ * v.y;
    return {x, cos_pitch_ * v.z + sin_pitch_ * y, sin_pitch_ * v.z - cos_pitch_ * y};
}

ScreenPoint ViewProjection::Project(const Vec3& p) const {
    const Vec3 v = Turn(p - centre_);
    return {middle_x_ + scale_ * v.x, middle_y_ - scale_ * v.y, v.z};
}

}  // namespace kelvani::host
