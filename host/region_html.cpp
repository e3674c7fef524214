// The page of the region: the scene, its layout and the drawing style written as JSON in place of the
// viewer page's marker, every '<' escaped so that no text from the scene can close the script element.

#include "host/region_html.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/region_viewer_page.h"
#include "host/view_projection.h"
#include "host/view_style.h"
#include "kelvani/legacy/error.h"

namespace kelvani::host {
namespace {

namespace st = style;
using nlohmann::json;

// The text of the viewer page that the scene's JSON replaces.
constexpr const char* kSceneMarker = "__KELVANI_SCENE_JSON__";

json Coordinates(const Vec3& p) { return json::array({p.x, p.y, p.z}); }

json Optional(const std::optional<Vec3>& p) { return p ? Coordinates(*p) : json(nullptr); }

json Colour(st::Rgb c) { return json::array({c.r, c.g, c.b}); }

// Points as one flat list x0, y0, z0, x1, ... which the page reads straight into a typed array.
template <typename Points>
void AppendFlat(json& list, const Points& points) {
    for (const Vec3& p : points) {
        list.push_back(p.x);
        list.push_back(p.y);
        list.push_back(p.z);
    }
}

json StyleJson() {
    return {
        {"background", Colour(st::kBackground)},
        {"facet", Colour(st::kFacet)},
        {"finalFacet", Colour(st::kFinalFacet)},
        {"facetEdge", Colour(st::kFacetEdge)},
        {"finalEdge", Colour(st::kFinalEdge)},
        {"point", Colour(st::kPoint)},
        {"ray", Colour(st::kRay)},
        {"origin", Colour(st::kOrigin)},
        {"facetOpacity", st::kFacetOpacity},
        {"finalFacetOpacity", st::kFinalFacetOpacity},
        {"pointSize", st::kPointSize},
        {"edgeWidth", st::kEdgeWidth},
        {"finalEdgeWidth", st::kFinalEdgeWidth},
        {"rayWidth", st::kRayWidth},
        {"arrowLength", st::kArrowLength},
        {"originRadius", st::kOriginRadius},
        {"hitRadius", st::kHitRadius},
        {"light", Coordinates(st::kLight)},
        {"dimmest", st::kDimmest},
    };
}

json SceneJson(const Scene& scene, const SceneLayout& layout) {
    json points = json::array();
    AppendFlat(points, scene.points);
    json boundaries = json::array();
    for (const Boundary& b : scene.facets) {
        json corners = json::array();
        AppendFlat(corners, b);
        boundaries.push_back(std::move(corners));
    }
    return {
        {"points", std::move(points)},
        {"boundaries", std::move(boundaries)},
        {"finalFacets", layout.final_facets},
        {"hit", Optional(layout.hit)},
        {"rayEnd", Optional(layout.ray_end)},
        {"centre", Coordinates(layout.centre)},
        {"radius", layout.radius},
        {"view", {{"yaw", kObliqueView.yaw}, {"pitch", kObliqueView.pitch}, {"fit", kFitFraction}}},
        {"style", StyleJson()},
        {"legend", {{"outcome", DescribeOutcome(scene.report)}, {"contents", DescribeContents(scene)}}},
    };
}

// JSON that can stand inside a <script> element: every '<' (which only strings can hold) is written
// as an escape, so no text in it can close the element.
std::string ScriptSafe(const json& value) {
    const std::string text = value.dump(-1, ' ', true, json::error_handler_t::replace);
    std::string safe;
    safe.reserve(text.size());
    for (const char c : text) {
        if (c == '<') {
            safe += "\\u003c";
        } else {
            safe += c;
        }
    }
    return safe;
}

}  // namespace

std::string RegionHtml(const Scene& scene, const SceneLayout& layout) {
    std::string page = kRegionViewerPage;
    const std::string::size_type marker = page.find(kSceneMarker);
    if (marker == std::string::npos) throw Error("the viewer page has no place for the scene");
    page.replace(marker, std::char_traits<char>::length(kSceneMarker), ScriptSafe(SceneJson(scene, layout)));
    return page;
}

}  // namespace kelvani::host
