// The page of the region: the scene, its layout and the drawing style written as JSON in place of the
// viewer page's marker, every '<' escaped so that no text from the scene can close the script element.

#include "host/region_html.h"

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/legend.h"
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

// Coordinates go to the page in single precision: the picture needs no more, and the page stays small.
json Coordinates(const Vec3& p) {
    return json::array({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
}

// An absent point becomes JSON null, so "hit", "rayEnd" and "witnessEnd" are written whether or
// not the layout has them.
json Optional(const std::optional<Vec3>& p) { return p ? Coordinates(*p) : json(nullptr); }

json Colour(st::Rgb c) { return json::array({c.r, c.g, c.b}); }

// Points as one flat list x0, y0, z0, x1, ... which the page reads straight into a typed array.
template <typename Points>
void AppendFlat(json& list, const Points& points) {
    for (const Vec3& p : points) {
        list.push_back(static_cast<float>(p.x));
        list.push_back(static_cast<float>(p.y));
        list.push_back(static_cast<float>(p.z));
    }
}

json StyleJson(int layers, bool flat, std::size_t facets) {
    return {
        {"witness", Colour(st::kWitness)},
        {"axis", Colour(st::kAxis)},
        {"nestedOpacity", layers > 1 ? (flat ? st::kNestedOpacity2d : st::kNestedOpacity3d) : st::kFacetOpacity},
        {"edgeOpacity", st::EdgeOpacity(facets)},
        {"insideOriginRadius", st::kInsideOriginRadius},
        {"smallFacetPixels", st::kSmallFacetPixels},
        {"entryRingRadius", st::kEntryRingRadius},
        {"tickLength", st::kTickLength},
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

json KeysJson(const Scene& scene, const SceneLayout& layout) {
    json keys = json::array();
    for (const LegendKey& key : LegendKeys(scene, layout)) {
        // The enumerator's number is the index here, so these words must stand in the order of
        // LegendKey::Swatch. A new swatch needs its word added, or the index runs past the array.
        static const char* const kSwatches[] = {"box", "dot", "line", "dashed"};
        keys.push_back({{"swatch", kSwatches[static_cast<int>(key.swatch)]},
                        {"colour", Colour(key.colour)},
                        {"opacity", key.opacity},
                        {"label", key.label}});
    }
    return keys;
}

// The close-up's facets in double precision: the rounding of single precision would show at its scale.
json CloseUpJson(const Scene& scene, const SceneLayout& layout) {
    if (!layout.close_up) return nullptr;
    json boundaries = json::array();
    for (const std::size_t f : layout.close_up->facets) {
        json corners = json::array();
        for (const Vec3& p : scene.facets[f]) corners.push_back(json::array({p.x, p.y, p.z}));
        boundaries.push_back(std::move(corners));
    }
    const Vec3& c = layout.close_up->centre;
    return {{"facets", layout.close_up->facets},
            {"boundaries", std::move(boundaries)},
            {"centre", json::array({c.x, c.y, c.z})},
            {"extent", layout.close_up->extent}};
}

json SceneJson(const Scene& scene, const SceneLayout& layout) {
    json points = json::array();
    AppendFlat(points, layout.drawn_points);
    json boundaries = json::array();
    for (const Boundary& b : scene.facets) {
        json corners = json::array();
        AppendFlat(corners, b);
        boundaries.push_back(std::move(corners));
    }
    const int layers = std::max<int>(1, static_cast<int>(scene.layers.size()));
    json layer_colours = json::array();
    for (int layer = 0; layer < layers; ++layer) layer_colours.push_back(Colour(st::LayerColour(layer, layers)));
    std::vector<int> facet_layers(scene.facets.size(), 0);
    std::copy(scene.facet_layers.begin(), scene.facet_layers.begin() + std::min(scene.facet_layers.size(), facet_layers.size()),
              facet_layers.begin());
    const bool flat = scene.dimension == 2;
    const ViewAngles view = flat ? kTopView : kObliqueView;
    const std::vector<std::string> lines = LegendLines(scene);
    std::string contents;
    for (std::size_t i = 1; i < lines.size(); ++i) contents += (i > 1 ? "\n" : "") + lines[i];
    return {
        {"points", std::move(points)},
        {"boundaries", std::move(boundaries)},
        {"finalFacets", layout.final_facets},
        {"entryFacet", scene.last_facet_hit && !scene.facets.empty() ? json(scene.facets.size() - 1) : json(nullptr)},
        {"closeUp", CloseUpJson(scene, layout)},
        {"facetLayers", facet_layers},
        {"layerColours", layer_colours},
        {"flat", flat},
        {"hit", Optional(layout.hit)},
        {"rayEnd", Optional(layout.ray_end)},
        {"witnessEnd", Optional(layout.witness_end)},
        {"originInside", scene.origin_inside},
        {"axes", {{"low", Coordinates(layout.low)}, {"high", Coordinates(layout.high)}, {"ticks", layout.ticks},
                  {"count", scene.dimension}}},
        {"centre", Coordinates(layout.centre)},
        {"radius", layout.radius},
        {"view", {{"yaw", view.yaw}, {"pitch", view.pitch}, {"fit", kFitFraction}}},
        {"style", StyleJson(layers, flat, scene.facets.size())},
        {"legend", {{"outcome", lines.empty() ? "" : lines[0]}, {"contents", contents}, {"keys", KeysJson(scene, layout)}}},
    };
}

// JSON that can stand inside a <script> element: every '<' (which only strings can hold) is written
// as an escape, so no text in it can close the element.
std::string ScriptSafe(const json& value) {
    // Indent -1 writes a single line, and `true` writes characters outside ASCII, such as the α of
    // the labels, as escapes. The replace handler puts a replacement character for invalid UTF-8,
    // where the default would throw.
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
    // The first occurrence is the one replaced, so the page must not mention the marker ahead of
    // the scene's place.
    const std::string::size_type marker = page.find(kSceneMarker);
    if (marker == std::string::npos) throw Error("the viewer page has no place for the scene");
    page.replace(marker, std::char_traits<char>::length(kSceneMarker), ScriptSafe(SceneJson(scene, layout)));
    return page;
}

}  // namespace kelvani::host
