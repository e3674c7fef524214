// What both pictures derive from a scene before drawing it: where it lies, which triangles belong to
// the facet the objective ray hits, where the ray meets that facet and how far the drawn ray goes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "host/scene.h"
#include "host/vec3.h"

namespace kelvani::host {

// At most this many data points are drawn; a larger cloud is drawn as an even sample of them (every
// k-th point of the scene's order), and the legend says so.
inline constexpr std::size_t kDrawnPointBudget = 2500;

// A facet the ray enters through smaller than this share of the scene's radius gets a close-up.
inline constexpr double kCloseUpShare = 0.05;

// The entry facet seen close up: the facets of the scene that touch it (it last), the point the close-up
// is centred on and the facet's size.
struct CloseUp {
    std::vector<std::size_t> facets;
    Vec3 centre;
    double extent = 0;
};

struct SceneLayout {
    // The middle of the box round everything drawn, and half its diagonal (always positive).
    Vec3 centre;
    double radius = 1;
    // The data points drawn: all of them, or an even sample of kDrawnPointBudget.
    std::vector<Vec3> drawn_points;
    // One flag per triangle and one per facet of the scene: all its corners are corners of the final
    // facet (the last one recorded, which the walk may have stood on before as well).
    std::vector<bool> on_final_facet;
    std::vector<bool> final_facets;
    // Where the objective ray meets the plane of the final facet, when it does in front of the origin.
    std::optional<Vec3> hit;
    // The end of the drawn ray from the origin along the objective: past the hit point, or past the
    // whole scene when there is none. Empty when the objective has no direction.
    std::optional<Vec3> ray_end;
    // The end of the drawn witness direction (unlimited solves), from the origin.
    std::optional<Vec3> witness_end;
    // A close-up of the entry facet and the facets round it, when the entry facet is small beside the
    // scene (kCloseUpShare).
    std::optional<CloseUp> close_up;
    // The box round the data and the region (with the origin), and the values marked on each axis.
    Vec3 low;
    Vec3 high;
    std::array<std::vector<double>, 3> ticks;
};

// Round values between `low` and `high` for marks on an axis: 1, 2 or 5 times a power of ten apart,
// about four to eight of them.
std::vector<double> AxisTicks(double low, double high);

SceneLayout LayOutScene(const Scene& scene);

}  // namespace kelvani::host
