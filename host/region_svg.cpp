// The SVG painter: every triangle, boundary segment, piece of the ray and data point becomes one element
// with its depth, and all are written after one stable sort, far to near; a small depth lift draws edges
// and markers just after the facet they lie on. The legend follows below the scene.

#include "host/region_svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/legend.h"
#include "host/view_projection.h"
#include "host/view_style.h"

namespace kelvani::host {
namespace {

namespace st = style;

// The objective ray is drawn in pieces so that each piece takes its own place in the depth order.
constexpr int kRayPieces = 32;
constexpr int kLegendLine = 18;
// The depth of what is drawn over every other shape.
constexpr double kOnTop = std::numeric_limits<double>::infinity();
// The widest a character of the legend's 13-pixel text comes (bold in the first line), for wrapping.
constexpr double kLegendCharWidth = 7.8;
constexpr double kBoldCharWidth = 8.4;
constexpr double kKeyCharWidth = 7.8;
constexpr int kLegendMargin = 20;
// The close-up's box, in pixels.
constexpr int kCloseUpSize = 180;

// Something to draw and its depth; deeper (smaller) things are drawn first.
struct Shape {
    double depth;
    std::string element;
};

// Fixed notation with two decimals, so 3.14159 gives 3.14. to_chars ignores the locale, so the
// decimal sign is a point on any system, as SVG requires. Opacities pass through here too and are
// therefore held to hundredths.
std::string Number(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return std::string(text, result.ptr);
}

std::string Xml(const std::string& text) {
    // Newlines are dropped along with the other control characters; the tab alone is kept. The
    // cast to unsigned matters for UTF-8: where char is signed, the bytes of α would count as
    // negative and be lost.
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default:
                // Control characters are not allowed in XML text.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') escaped += c;
        }
    }
    return escaped;
}

std::string Shaded(st::Rgb colour, double shade) {
    // Each channel is scaled and rounded, so 200 at shade 0.5 gives 100. Nothing is clamped, so
    // the shade must lie between 0 and 1 for the channels to stay in range.
    const auto scaled = [shade](int channel) { return static_cast<int>(std::lround(channel * shade)); };
    return st::Css({scaled(colour.r), scaled(colour.g), scaled(colour.b)});
}

std::string TickText(double value) {
    char text[32];
    // Four significant digits without trailing zeros: 0.25 stays 0.25, and 1234567 becomes
    // 1.235e+06.
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// The polygon cut to the square [0, size]^2, one side of the square at a time.
std::vector<ScreenPoint> ClippedPolygon(std::vector<ScreenPoint> polygon, double size) {
    // Each side: the points p with along(p) >= 0 are kept.
    const std::function<double(const ScreenPoint&)> sides[] = {
        [](const ScreenPoint& p) { return p.x; }, [size](const ScreenPoint& p) { return size - p.x; },
        [](const ScreenPoint& p) { return p.y; }, [size](const ScreenPoint& p) { return size - p.y; }};
    for (const auto& along : sides) {
        std::vector<ScreenPoint> kept;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const ScreenPoint& a = polygon[i];
            const ScreenPoint& b = polygon[(i + 1) % polygon.size()];
            const double da = along(a), db = along(b);
            if (da >= 0) kept.push_back(a);
            if ((da >= 0) != (db >= 0)) {
                const double t = da / (da - db);
                kept.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.depth + t * (b.depth - a.depth)});
            }
        }
        polygon = std::move(kept);
    }
    return polygon;
}

// The segment from a to b cut to the square [0, size]^2; none when it misses it.
std::optional<std::pair<ScreenPoint, ScreenPoint>> ClippedSegment(ScreenPoint a, ScreenPoint b, double size) {
    double enter = 0, leave = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    // For each side, the share of the segment along which it lies inside: p t <= q.
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x, size - a.x, a.y, size - a.y};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0) return std::nullopt;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0) enter = std::max(enter, t);
        else leave = std::min(leave, t);
    }
    if (enter > leave) return std::nullopt;
    return std::pair{ScreenPoint{a.x + enter * dx, a.y + enter * dy, 0}, ScreenPoint{a.x + leave * dx, a.y + leave * dy, 0}};
}

// "x 1200": a magnification in two significant digits.
std::string Magnification(double times) {
    char text[32];
    std::snprintf(text, sizeof text, "\u00d7%.2g", times);
    std::string written = text;
    // %g writes large values with an exponent; a magnification reads better whole.
    if (written.find('e') != std::string::npos) written = "\u00d7" + std::to_string(static_cast<long long>(std::llround(times)));
    return written;
}

// The characters of a UTF-8 text (its bytes that begin one).
std::size_t Characters(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return count;
}

class Painter {
public:
    Painter(const Scene& scene, const SceneLayout& layout)
        : scene_(scene),
          layout_(layout),
          flat_(scene.dimension == 2),
          layer_count_(std::max<int>(1, static_cast<int>(scene.layers.size()))),
          view_(flat_ ? kTopView : kObliqueView, 1, layout.centre, layout.radius, kSvgWidth, kSvgSceneHeight),
          lift_(1e-3 * layout.radius),
          edge_opacity_(st::EdgeOpacity(scene.facets.size())) {}

    std::string Paint() {
        AddTriangles();
        AddEdges();
        AddRayAndMarkers();
        std::stable_sort(shapes_.begin(), shapes_.end(),
                         [](const Shape& a, const Shape& b) { return a.depth < b.depth; });

        const std::vector<std::string> lines = WrappedLegendLines();
        const int legend_height = 20 + kLegendLine * static_cast<int>(lines.size()) + 24 * KeyRows() +
                                  (layout_.close_up ? kCloseUpSize + 16 : 0);
        const int height = kSvgSceneHeight + legend_height;
        std::ostringstream svg;
        svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kSvgWidth << "\" height=\"" << height
            << "\" viewBox=\"0 0 " << kSvgWidth << ' ' << height << "\" font-family=\"sans-serif\" font-size=\"13\">\n"
            << "<rect width=\"100%\" height=\"100%\" fill=\"" << st::Css(st::kBackground) << "\"/>\n"
            << "<g class=\"plot\">\n"
            << Axes();
        // The cloud under everything else, so that it never hides the region; then the region, the ray
        // and the marks far to near; then, over all of it, the entry facet's outline and the marks.
        svg << Points();
        for (const Shape& shape : shapes_) svg << shape.element << '\n';
        svg << EntryOutline() << Marks() << "</g>\n";
        svg << Legend(lines) << "</svg>\n";
        return svg.str();
    }

private:
    std::string At(const ScreenPoint& p, const char* x, const char* y) const {
        // The leading space lets two calls be joined directly after an attribute.
        return std::string(" ") + x + "=\"" + Number(p.x) + "\" " + y + "=\"" + Number(p.y) + "\"";
    }

    // A flat scene is seen from above, where all depths are alike: it is drawn by rank instead, each
    // region over the one round it, and the points and marks over all of them.
    double Depth(double projected, double flat_rank) const { return flat_ ? flat_rank : projected; }
    // Ranks for a flat scene with two layers: fills 0 and 1, their edges 0.5 and 1.5, points 3,
    // the final facet's edge 3.5, ray and witness 4, markers 5. The top rank grows with the number
    // of layers, so these marks stay above the innermost region.
    double TopRank() const { return layer_count_ + 2.0; }

    int LayerOfTriangle(std::size_t i) const {
        // A scene without layer numbers counts as layer 0 throughout; the facets below follow the
        // same rule.
        return i < scene_.triangle_layers.size() ? scene_.triangle_layers[i] : 0;
    }
    int LayerOfFacet(std::size_t f) const { return f < scene_.facet_layers.size() ? scene_.facet_layers[f] : 0; }

    double FacetOpacity(bool final) const {
        if (final) return st::kFinalFacetOpacity;
        if (layer_count_ > 1) return flat_ ? st::kNestedOpacity2d : st::kNestedOpacity3d;
        return st::kFacetOpacity;
    }

    void AddTriangles() {
        for (std::size_t i = 0; i < scene_.triangles.size(); ++i) {
            const Triangle& t = scene_.triangles[i];
            // The layout must hold one flag per triangle here, and one per facet in AddEdges;
            // neither index is checked.
            const bool final = layout_.on_final_facet[i];
            const int layer = LayerOfTriangle(i);
            const Vec3 normal = Cross(t[1] - t[0], t[2] - t[0]);
            const double length = Length(normal);
            // Flat scenes keep their full colour. In space the normal is scaled to length 1 and
            // turned into the view before shading. A triangle without area has no normal, so it
            // takes the dimmest shade instead of a division by zero.
            const double shade = flat_ ? 1.0 : length > 0 ? st::Shade((1 / length) * view_.Turn(normal)) : st::kDimmest;
            std::string points;
            double depth = 0;
            for (const Vec3& corner : t) {
                const ScreenPoint p = view_.Project(corner);
                points += (points.empty() ? "" : " ") + Number(p.x) + "," + Number(p.y);
                // The mean depth of the three corners stands for the whole triangle in the sort.
                depth += p.depth / 3;
            }
            const st::Rgb fill = final ? st::kFinalFacet : st::LayerColour(layer, layer_count_);
            // In a flat scene the layer number is the rank, so an inner region covers the outer
            // one. The crispEdges hint turns off smoothing, which could otherwise show thin seams
            // between triangles of the same facet.
            shapes_.push_back({Depth(depth, layer), std::string("<polygon class=\"facet") + (final ? " final" : "") +
                                                        "\" points=\"" + points + "\" fill=\"" + Shaded(fill, shade) +
                                                        "\" fill-opacity=\"" + Number(FacetOpacity(final)) +
                                                        "\" shape-rendering=\"crispEdges\"/>"});
        }
    }

    void AddEdges() {
        for (std::size_t f = 0; f < scene_.facets.size(); ++f) {
            const Boundary& boundary = scene_.facets[f];
            const bool final = layout_.final_facets[f];
            const int layer = LayerOfFacet(f);
            // In nested scenes all edges share one colour and the fills tell the layers apart; the
            // final facet keeps its own edge colour in either case.
            const st::Rgb stroke = final ? st::kFinalEdge : layer_count_ > 1 ? st::kInnerLayer : st::kFacetEdge;
            // A boundary of two corners is one segment (an edge of a flat region).
            const std::size_t segments = boundary.size() == 2 ? 1 : boundary.size();
            for (std::size_t i = 0; i < segments; ++i) {
                const ScreenPoint a = view_.Project(boundary[i]);
                // The remainder joins the last corner back to the first and so closes the outline.
                const ScreenPoint b = view_.Project(boundary[(i + 1) % boundary.size()]);
                // Edges lie on their facets and are drawn just after them; the final facet's last.
                const double depth = (a.depth + b.depth) / 2 + (final ? 2 : 1) * lift_;
                // In a flat scene the extra half rank puts an edge over its own region's fill but
                // under the next layer's. The final edge ranks above the data points and is drawn
                // without the reduced opacity that crowded scenes give to edges.
                shapes_.push_back({Depth(depth, final ? TopRank() - 0.5 : layer + 0.5),
                                   std::string("<line class=\"edge") + (final ? " final" : "") + "\"" +
                                       At(a, "x1", "y1") + At(b, "x2", "y2") + " stroke=\"" + st::Css(stroke) +
                                       "\" stroke-width=\"" + Number(final ? st::kFinalEdgeWidth : st::kEdgeWidth) +
                                       "\"" + (final || edge_opacity_ == 1.0 ? "" : " stroke-opacity=\"" + Number(edge_opacity_) + "\"") +
                                       "/>"});
            }
        }
    }

    std::string Points() const {
        std::string points;
        const std::string tail = "\" r=\"" + Number(st::kPointSize / 2) + "\"/>\n";
        for (const Vec3& point : layout_.drawn_points) {
            const ScreenPoint p = view_.Project(point);
            points += "<circle cx=\"" + Number(p.x) + "\" cy=\"" + Number(p.y) + tail;
        }
        return "<g class=\"points\" fill=\"" + st::Css(st::kPoint) + "\">\n" + points + "</g>\n";
    }

    std::string Marker(const Vec3& at, const std::string& name, double radius, st::Rgb fill, st::Rgb stroke) const {
        const ScreenPoint p = view_.Project(at);
        return "<circle class=\"" + name + "\"" + At(p, "cx", "cy") + " r=\"" + Number(radius) + "\" fill=\"" +
               st::Css(fill) + "\" stroke=\"" + st::Css(stroke) + "\" stroke-width=\"2\"/>\n";
    }

    // The origin and the entry point, over everything.
    std::string Marks() const {
        std::string marks;
        if (scene_.origin_inside) {
            marks += Marker({0, 0, 0}, "origin inside", st::kInsideOriginRadius, st::kBackground, st::kOrigin);
        }
        marks += Marker({0, 0, 0}, "origin", st::kOriginRadius, st::kOrigin, st::kOrigin);
        if (layout_.hit) marks += Marker(*layout_.hit, "hit", st::kHitRadius, st::kBackground, st::kFinalEdge);
        return marks;
    }

    // The boundary of the facet the ray enters through, over everything, and a ring round it where it
    // is too small on the picture to be seen.
    std::string EntryOutline() const {
        if (!scene_.last_facet_hit || scene_.facets.empty()) return "";
        const Boundary& facet = scene_.facets.back();
        std::string points;
        std::vector<ScreenPoint> corners;
        for (const Vec3& corner : facet) {
            corners.push_back(view_.Project(corner));
            points += (points.empty() ? "" : " ") + Number(corners.back().x) + "," + Number(corners.back().y);
        }
        const char* shape = facet.size() == 2 ? "polyline" : "polygon";
        std::string outline = std::string("<") + shape + " class=\"entry-outline\" points=\"" + points +
                              "\" fill=\"none\" stroke=\"" + st::Css(st::kFinalEdge) + "\" stroke-width=\"" +
                              Number(st::kFinalEdgeWidth) + "\" stroke-linejoin=\"round\"/>\n";
        double extent = 0, cx = 0, cy = 0;
        for (const ScreenPoint& a : corners) {
            cx += a.x / static_cast<double>(corners.size());
            cy += a.y / static_cast<double>(corners.size());
            for (const ScreenPoint& b : corners) extent = std::max(extent, std::hypot(a.x - b.x, a.y - b.y));
        }
        if (extent < st::kSmallFacetPixels) {
            outline += "<circle class=\"entry-ring\" cx=\"" + Number(cx) + "\" cy=\"" + Number(cy) + "\" r=\"" +
                       Number(st::kEntryRingRadius) + "\" fill=\"none\" stroke=\"" + st::Css(st::kFinalEdge) +
                       "\" stroke-width=\"" + Number(st::kFinalEdgeWidth) + "\"/>\n";
        }
        return outline;
    }

    void AddRayAndMarkers() {
        if (layout_.witness_end) {
            const ScreenPoint a = view_.Project({0, 0, 0});
            const ScreenPoint b = view_.Project(*layout_.witness_end);
            // Over the region: the direction is the answer.
            shapes_.push_back({kOnTop, "<line class=\"witness\"" + At(a, "x1", "y1") + At(b, "x2", "y2") + " stroke=\"" +
                                           st::Css(st::kWitness) + "\" stroke-width=\"" + Number(st::kRayWidth) +
                                           "\" stroke-dasharray=\"6 4\"/>"});
            AddArrowHead(a, b, st::kWitness, "witness-head", kOnTop);
        }
        if (!layout_.ray_end) return;

        const Vec3 end = *layout_.ray_end;
        const std::string stroke = " stroke=\"" + st::Css(st::kRay) + "\" stroke-width=\"" + Number(st::kRayWidth) +
                                   "\" stroke-linecap=\"round\"/>";
        for (int i = 0; i < kRayPieces; ++i) {
            const ScreenPoint a = view_.Project((static_cast<double>(i) / kRayPieces) * end);
            const ScreenPoint b = view_.Project((static_cast<double>(i + 1) / kRayPieces) * end);
            shapes_.push_back({Depth((a.depth + b.depth) / 2 + lift_, TopRank()),
                               "<line class=\"ray\"" + At(a, "x1", "y1") + At(b, "x2", "y2") + stroke});
        }
        AddArrowHead(view_.Project((1 - 1.0 / kRayPieces) * end), view_.Project(end), st::kRay, "ray-head");
    }

    // A filled head at `tip`, pointing away from `from` on the screen; none when the arrow points
    // almost straight at the viewer and has no screen direction.
    void AddArrowHead(const ScreenPoint& from, const ScreenPoint& tip, st::Rgb colour, const char* name,
                      std::optional<double> depth = std::nullopt) {
        const double dx = tip.x - from.x;
        const double dy = tip.y - from.y;
        const double length = std::hypot(dx, dy);
        if (length < 0.5) return;
        const double ux = dx / length;
        const double uy = dy / length;
        const double back = st::kArrowLength;
        const double half = st::kArrowLength * 0.4;
        const ScreenPoint left{tip.x - back * ux + half * uy, tip.y - back * uy - half * ux, 0};
        const ScreenPoint right{tip.x - back * ux - half * uy, tip.y - back * uy + half * ux, 0};
        shapes_.push_back({depth.value_or(Depth(tip.depth + lift_, TopRank())),
                           std::string("<path class=\"") + name + "\" d=\"M" + Number(tip.x) + "," + Number(tip.y) +
                               " L" + Number(left.x) + "," + Number(left.y) + " L" + Number(right.x) + "," +
                               Number(right.y) + " Z\" fill=\"" + st::Css(colour) + "\"/>"});
    }

    // The axes along three edges of the box round the scene (two for a flat scene), from its lowest
    // corner, each with its ticks and their values on the side away from the box.
    std::string Axes() const {
        std::ostringstream g;
        g << "<g class=\"axes\" fill=\"" << st::Css(st::kAxis) << "\" font-size=\"11\">\n";
        const Vec3 low = layout_.low;
        // The box's centre on the screen tells which side of an axis is the outer one.
        const ScreenPoint middle = view_.Project(0.5 * (layout_.low + layout_.high));
        for (int axis = 0; axis < scene_.dimension; ++axis) {
            const auto& ticks = layout_.ticks[static_cast<std::size_t>(axis)];
            // Starts at the lowest corner; replacing the one coordinate of this axis gives the box
            // edge along it.
            Vec3 end = low;
            (axis == 0 ? end.x : axis == 1 ? end.y : end.z) = axis == 0 ? layout_.high.x : axis == 1 ? layout_.high.y : layout_.high.z;
            const ScreenPoint a = view_.Project(low);
            const ScreenPoint b = view_.Project(end);
            g << "<line class=\"axis\"" << At(a, "x1", "y1") << At(b, "x2", "y2") << " stroke=\"" << st::Css(st::kAxis)
              << "\" stroke-width=\"1\"/>\n";
            // The ticks point away from the middle of the box on the screen.
            double ox = (a.x + b.x) / 2 - middle.x, oy = (a.y + b.y) / 2 - middle.y;
            const double dx = b.x - a.x, dy = b.y - a.y, along = std::hypot(dx, dy);
            if (along > 0) {
                // Across the axis on the screen, on the outer side.
                double nx = -dy / along, ny = dx / along;
                // Of the two directions across the axis, the one leading away from the middle is
                // kept. For an axis from (0, 100) to (80, 100) and a middle at (40, 50), the
                // direction (0, 1) already points outward, which is down on the screen.
                if (nx * ox + ny * oy < 0) nx = -nx, ny = -ny;
                // From here on (ox, oy) is a unit direction, so the multiples of the tick length
                // below are true pixel distances.
                ox = nx, oy = ny;
            } else {
                // An axis seen end-on has no direction on the screen, so its ticks point straight
                // down.
                ox = 0, oy = 1;
            }
            for (const double t : ticks) {
                Vec3 at = low;
                (axis == 0 ? at.x : axis == 1 ? at.y : at.z) = t;
                const ScreenPoint p = view_.Project(at);
                const ScreenPoint q{p.x + st::kTickLength * ox, p.y + st::kTickLength * oy, 0};
                g << "<line class=\"tick\"" << At(p, "x1", "y1") << At(q, "x2", "y2") << " stroke=\""
                  << st::Css(st::kAxis) << "\"/>\n"
                  << "<text class=\"tick-value\" x=\"" << Number(p.x + 3.2 * st::kTickLength * ox) << "\" y=\""
                  << Number(p.y + 3.2 * st::kTickLength * oy + 4) << "\" text-anchor=\"middle\">" << TickText(t)
                  << "</text>\n";
            }
            // The name stands 6 tick lengths out at the axis end, beyond the tick values at 3.2,
            // so that they do not collide. The 4 added to y lowers the baseline so that the text
            // sits about level with its anchor.
            g << "<text class=\"axis-name\" x=\"" << Number(b.x + 6 * st::kTickLength * ox) << "\" y=\""
              << Number(b.y + 6 * st::kTickLength * oy + 4) << "\" text-anchor=\"middle\" font-style=\"italic\">a"
              << axis + 1 << "</text>\n";
        }
        g << "</g>\n";
        return g.str();
    }

    struct Key {
        std::string mark;  // drawn in a 14 x 12 box whose left edge is at x = 0
        std::string label;
    };

    std::vector<Key> Keys() const {
        std::vector<Key> keys;
        for (const LegendKey& key : LegendKeys(scene_, layout_)) {
            std::string mark;
            switch (key.swatch) {
                case LegendKey::Swatch::kBox:
                    // The box reaches from -6 to 6, centred on y = 0 like the dots and lines, so
                    // all marks line up with the label beside them.
                    mark = "<rect y=\"-6\" width=\"14\" height=\"12\" fill=\"" + st::Css(key.colour) + "\" fill-opacity=\"" +
                           Number(key.opacity) + "\" stroke=\"" + st::Css(key.edge) + "\"/>";
                    break;
                case LegendKey::Swatch::kDot:
                    // rfind with position 0 tests whether the label begins with "origin"; that dot
                    // is drawn larger than the one for data points. Rewording the label changes
                    // its size here.
                    mark = "<circle cx=\"7\" r=\"" + std::string(key.label.rfind("origin", 0) == 0 ? "3" : "2") +
                           "\" fill=\"" + st::Css(key.colour) + "\"/>";
                    break;
                case LegendKey::Swatch::kLine:
                case LegendKey::Swatch::kDashedLine:
                    mark = "<line x2=\"14\" stroke=\"" + st::Css(key.colour) + "\" stroke-width=\"2\"" +
                           (key.swatch == LegendKey::Swatch::kDashedLine ? " stroke-dasharray=\"4 2\"" : "") + "/>";
                    break;
            }
            keys.push_back({mark, key.label});
        }
        return keys;
    }

    // Where each key goes: rows of keys that fit the width.
    std::vector<std::pair<double, int>> KeyPlaces() const {
        std::vector<std::pair<double, int>> places;
        double x = 20;
        int row = 0;
        for (const Key& key : Keys()) {
            // About 7 pixels a character, then a gap before the next key.
            const double width = 20 + kKeyCharWidth * static_cast<double>(Characters(key.label)) + 24;
            if (x + width > kSvgWidth && x > 20) x = 20, ++row;
            places.push_back({x, row});
            x += width;
        }
        return places;
    }
    int KeyRows() const {
        const auto places = KeyPlaces();
        return places.empty() ? 1 : places.back().second + 1;
    }

    // The legend's lines, each broken at blanks into pieces that fit the picture's width: after a
    // semicolon where one falls in the piece's second half, so that a region's counts stay together.
    std::vector<std::string> WrappedLegendLines() const {
        std::vector<std::string> wrapped;
        const std::vector<std::string> lines = LegendLines(scene_);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const double width = i == 0 ? kBoldCharWidth : kLegendCharWidth;
            const auto fits = static_cast<std::size_t>((kSvgWidth - 2 * kLegendMargin) / width);
            std::string rest = lines[i];
            while (Characters(rest) > fits) {
                // The last blank that keeps the piece inside the width, else the first one after it.
                std::size_t cut = std::string::npos;
                std::size_t after_semicolon = std::string::npos;
                for (std::size_t at = rest.find(' '); at != std::string::npos && Characters(rest.substr(0, at)) <= fits;
                     at = rest.find(' ', at + 1)) {
                    cut = at;
                    if (at > 0 && rest[at - 1] == ';' && 2 * Characters(rest.substr(0, at)) >= fits) after_semicolon = at;
                }
                if (after_semicolon != std::string::npos) cut = after_semicolon;
                if (cut == std::string::npos) cut = rest.find(' ');
                if (cut == std::string::npos) break;
                wrapped.push_back(rest.substr(0, cut));
                rest = rest.substr(cut + 1);
                bold_lines_ += i == 0 ? 1 : 0;
            }
            wrapped.push_back(rest);
            bold_lines_ += i == 0 ? 1 : 0;
        }
        return wrapped;
    }

    // The legend's lines, the first in bold, then the key.
    std::string Legend(const std::vector<std::string>& lines) const {
        const int top = kSvgSceneHeight;
        std::ostringstream g;
        g << "<g class=\"legend\">\n"
          << "<line x1=\"0\" y1=\"" << top << "\" x2=\"" << kSvgWidth << "\" y2=\"" << top << "\" stroke=\"#cccccc\"/>\n";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            g << "<text x=\"" << kLegendMargin << "\" y=\"" << top + 20 + kLegendLine * static_cast<int>(i) << "\""
              << (static_cast<int>(i) < bold_lines_ ? " font-weight=\"bold\"" : "") << ">" << Xml(lines[i]) << "</text>\n";
        }
        const int first_row = top + 20 + kLegendLine * static_cast<int>(lines.size());
        const std::vector<Key> keys = Keys();
        const auto places = KeyPlaces();
        for (std::size_t k = 0; k < keys.size(); ++k) {
            g << "<g transform=\"translate(" << Number(places[k].first) << ' ' << first_row + 24 * places[k].second
              << ")\">" << keys[k].mark << "<text x=\"20\" y=\"4\">" << Xml(keys[k].label) << "</text></g>\n";
        }
        g << CloseUpBox(first_row + 24 * KeyRows() - 8) << "</g>\n";
        return g.str();
    }

    // The close-up below the key: the entry facet and the facets round it, seen from the picture's
    // view, enlarged so that the facet spans about half the box, with the ray and the entry point.
    std::string CloseUpBox(int top) const {
        if (!layout_.close_up) return "";
        const CloseUp& close = *layout_.close_up;
        const ViewProjection view(flat_ ? kTopView : kObliqueView, 1, close.centre, close.extent, kCloseUpSize, kCloseUpSize);
        std::vector<Shape> shapes;
        for (const std::size_t f : close.facets) {
            const Boundary& facet = scene_.facets[f];
            const bool final = f + 1 == scene_.facets.size();
            std::vector<ScreenPoint> corners;
            double depth = 0;
            for (const Vec3& corner : facet) {
                corners.push_back(view.Project(corner));
                depth += corners.back().depth / static_cast<double>(facet.size());
            }
            // Cut to the box, so that nothing reaches out of it (an edge of two corners as a segment).
            if (facet.size() == 2) {
                const auto cut = ClippedSegment(corners[0], corners[1], kCloseUpSize);
                if (!cut) continue;
                corners = {cut->first, cut->second};
            } else {
                corners = ClippedPolygon(std::move(corners), kCloseUpSize);
                if (corners.size() < 3) continue;
            }
            std::string points;
            for (const ScreenPoint& p : corners) points += (points.empty() ? "" : " ") + Number(p.x) + "," + Number(p.y);
            const st::Rgb fill = final ? st::kFinalFacet : st::LayerColour(LayerOfFacet(f), layer_count_);
            const st::Rgb edge = final ? st::kFinalEdge : st::kFacetEdge;
            shapes.push_back({final ? kOnTop : depth,
                              std::string("<") + (facet.size() == 2 ? "polyline" : "polygon") + " points=\"" + points +
                                  "\" fill=\"" + (facet.size() == 2 ? std::string("none") : st::Css(fill)) +
                                  "\" fill-opacity=\"" + Number(final ? st::kFinalFacetOpacity : st::kFacetOpacity) +
                                  "\" stroke=\"" + st::Css(edge) + "\" stroke-width=\"" +
                                  Number(final ? st::kFinalEdgeWidth : st::kEdgeWidth) + "\"/>"});
        }
        std::stable_sort(shapes.begin(), shapes.end(), [](const Shape& a, const Shape& b) { return a.depth < b.depth; });
        std::ostringstream g;
        g << "<g class=\"close-up\" transform=\"translate(" << kLegendMargin << ' ' << top << ")\">\n"
          << "<clipPath id=\"close-up-frame\"><rect width=\"" << kCloseUpSize << "\" height=\"" << kCloseUpSize
          << "\"/></clipPath>\n<g clip-path=\"url(#close-up-frame)\">\n";  // the hit's ring may reach over the edge
        for (const Shape& shape : shapes) g << shape.element << '\n';
        if (layout_.hit && Length(scene_.objective) > 0) {
            const Vec3 along = (3 * close.extent / Length(scene_.objective)) * scene_.objective;
            if (const auto ray = ClippedSegment(view.Project(*layout_.hit - along), view.Project(*layout_.hit + along), kCloseUpSize)) {
                g << "<line" << At(ray->first, "x1", "y1") << At(ray->second, "x2", "y2") << " stroke=\""
                  << st::Css(st::kRay) << "\" stroke-width=\"" << Number(st::kRayWidth) << "\"/>\n";
            }
            const ScreenPoint hit = view.Project(*layout_.hit);
            g << "<circle" << At(hit, "cx", "cy") << " r=\"" << Number(st::kHitRadius) << "\" fill=\""
              << st::Css(st::kBackground) << "\" stroke=\"" << st::Css(st::kFinalEdge) << "\" stroke-width=\"2\"/>\n";
        }
        g << "</g>\n<rect width=\"" << kCloseUpSize << "\" height=\"" << kCloseUpSize
          << "\" fill=\"none\" stroke=\"#999999\"/>\n";
        // The close-up's scale beside the picture's: the bounding sphere's at zoom 1 over the facet's.
        const double times = (kCloseUpSize / close.extent) / (std::min(kSvgWidth, kSvgSceneHeight) / layout_.radius);
        g << "<text x=\"" << kCloseUpSize + 14 << "\" y=\"16\">Close-up of the facet the ray enters through</text>\n"
          << "<text x=\"" << kCloseUpSize + 14 << "\" y=\"34\">and the facets round it, " << Magnification(times)
          << " the picture's scale</text>\n</g>\n";
        return g.str();
    }

    const Scene& scene_;
    const SceneLayout& layout_;
    bool flat_;
    int layer_count_;
    ViewProjection view_;
    double lift_;  // a small depth offset that draws a mark after the facet it lies on
    double edge_opacity_;
    std::vector<Shape> shapes_;
    // How many of the wrapped legend lines the first, bold, line became.
    mutable int bold_lines_ = 0;
};

}  // namespace

// The temporary Painter lives until the end of this expression, and the returned text holds no
// reference to the scene or the layout.
std::string RegionSvg(const Scene& scene, const SceneLayout& layout) { return Painter(scene, layout).Paint(); }

}  // namespace kelvani::host
