// The layout of a scene: the box round everything drawn (the origin included) for centre and radius, the
// triangles and facets whose corners all lie on the final facet, where the ray meets that facet's plane,
// and the drawn ray's end, 0.3 radius past the hit or past the box.

#include "host/scene_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvani::host {
namespace {

// The share of the scene's radius by which the drawn ray runs on past what it reaches.
constexpr double kRayOverhang = 0.3;

class Box {
public:
    void Add(const Vec3& p) {
        low_ = {std::min(low_.x, p.x), std::min(low_.y, p.y), std::min(low_.z, p.z)};
        high_ = {std::max(high_.x, p.x), std::max(high_.y, p.y), std::max(high_.z, p.z)};
    }
    Vec3 Centre() const { return 0.5 * (low_ + high_); }
    const Vec3& low() const { return low_; }
    const Vec3& high() const { return high_; }
    // Half the diagonal; 1 for a box round a single point, so that the scene always has a size.
    double Radius() const {
        const double r = 0.5 * Length(high_ - low_);
        return r > 0 ? r : 1;
    }
    // The largest projection of a corner of the box on `direction`.
    double Reach(const Vec3& direction) const {
        double reach = -std::numeric_limits<double>::infinity();
        for (const double x : {low_.x, high_.x})
            for (const double y : {low_.y, high_.y})
                for (const double z : {low_.z, high_.z}) reach = std::max(reach, Dot({x, y, z}, direction));
        return reach;
    }

private:
    Vec3 low_{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
              std::numeric_limits<double>::infinity()};
    Vec3 high_{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
               -std::numeric_limits<double>::infinity()};
};

template <typename Corners>
bool AllCornersOf(const Corners& corners, const std::vector<Boundary>& facets) {
    if (facets.empty()) return false;
    const Boundary& final = facets.back();
    return std::all_of(corners.begin(), corners.end(),
                       [&final](const Vec3& p) { return std::find(final.begin(), final.end(), p) != final.end(); });
}

// The polygon's normal, summed over the fan of triangles from its first corner (not unit length).
Vec3 NormalOf(const Boundary& polygon) {
    Vec3 normal;
    for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
        normal = normal + Cross(polygon[i] - polygon[0], polygon[i + 1] - polygon[0]);
    }
    return normal;
}

// The point where the ray from the origin along `direction` meets the polygon's plane, if it does at
// a positive distance.
std::optional<Vec3> RayMeetsPlane(const Boundary& polygon, const Vec3& direction) {
    const Vec3 normal = NormalOf(polygon);
    const double t = Dot(normal, polygon[0]) / Dot(normal, direction);
    if (!std::isfinite(t) || t <= 0) return std::nullopt;
    return t * direction;
}

// The close-up of a small entry facet: it and every facet with a corner on one of its corners (to a
// share of its size, as corners worked out apart agree to their roundings).
std::optional<CloseUp> CloseUpOf(const Scene& scene, const SceneLayout& layout) {
    if (!scene.last_facet_hit || scene.facets.empty()) return std::nullopt;
    const Boundary& entry = scene.facets.back();
    CloseUp close_up;
    for (const Vec3& c : entry) close_up.centre = close_up.centre + (1.0 / static_cast<double>(entry.size())) * c;
    for (const Vec3& a : entry)
        for (const Vec3& b : entry) close_up.extent = std::max(close_up.extent, Length(a - b));
    if (!(close_up.extent > 0) || close_up.extent >= kCloseUpShare * layout.radius) return std::nullopt;
    const double near = 1e-6 * close_up.extent;
    for (std::size_t f = 0; f + 1 < scene.facets.size(); ++f) {
        const Boundary& facet = scene.facets[f];
        const bool touches = std::any_of(facet.begin(), facet.end(), [&](const Vec3& c) {
            return std::any_of(entry.begin(), entry.end(), [&](const Vec3& e) { return Length(c - e) <= near; });
        });
        if (touches) close_up.facets.push_back(f);
    }
    close_up.facets.push_back(scene.facets.size() - 1);
    return close_up;
}

}  // namespace

std::vector<double> AxisTicks(double low, double high) {
    if (!(high > low) || !std::isfinite(high - low)) return {low};
    const double rough = (high - low) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double share = rough / power;
    const double step = (share < 1.5 ? 1 : share < 3 ? 2 : share < 7 ? 5 : 10) * power;
    std::vector<double> ticks;
    for (double k = std::ceil(low / step); k * step <= high + 1e-9 * step; ++k) {
        // Whole multiples of the step, so that zero is written as 0 and not as a rounding remainder.
        ticks.push_back(k * step + 0.0);  // + 0.0: no negative zero
    }
    return ticks;
}

SceneLayout LayOutScene(const Scene& scene) {
    SceneLayout layout;
    Box box;
    box.Add({0, 0, 0});
    for (const Vec3& p : scene.points) box.Add(p);
    for (const Triangle& t : scene.triangles)
        for (const Vec3& p : t) box.Add(p);
    for (const Boundary& b : scene.facets)
        for (const Vec3& p : b) box.Add(p);

    const std::vector<Boundary> none;
    const std::vector<Boundary>& hit_facets = scene.last_facet_hit ? scene.facets : none;
    for (const Triangle& t : scene.triangles) layout.on_final_facet.push_back(AllCornersOf(t, hit_facets));
    for (const Boundary& b : scene.facets) layout.final_facets.push_back(AllCornersOf(b, hit_facets));
    layout.low = box.low();
    layout.high = box.high();
    const std::size_t n = scene.points.size();
    const std::size_t drawn = std::min(n, kDrawnPointBudget);
    layout.drawn_points.reserve(drawn);
    for (std::size_t k = 0; k < drawn; ++k) layout.drawn_points.push_back(scene.points[k * n / drawn]);
    for (int axis = 0; axis < 3; ++axis) {
        const auto along = [axis](const Vec3& p) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
        if (axis < scene.dimension) layout.ticks[static_cast<std::size_t>(axis)] = AxisTicks(along(box.low()), along(box.high()));
    }

    const double length = Length(scene.objective);
    if (length > 0 && std::isfinite(length)) {
        const Vec3 direction = (1 / length) * scene.objective;
        if (scene.hit) {
            layout.hit = scene.hit;
        } else if (!hit_facets.empty()) {
            layout.hit = RayMeetsPlane(hit_facets.back(), scene.objective);
        }
        const double reach = layout.hit ? Length(*layout.hit) : std::max(box.Reach(direction), 0.0);
        layout.ray_end = (reach + kRayOverhang * box.Radius()) * direction;
    }
    const double witness_length = scene.witness ? Length(*scene.witness) : 0.0;
    if (witness_length > 0 && std::isfinite(witness_length)) {
        layout.witness_end = (0.5 * box.Radius() / witness_length) * *scene.witness;
    }
    if (layout.ray_end) box.Add(*layout.ray_end);
    if (layout.witness_end) box.Add(*layout.witness_end);

    layout.centre = box.Centre();
    layout.radius = box.Radius();
    layout.close_up = CloseUpOf(scene, layout);
    return layout;
}

}  // namespace kelvani::host
