// The SVG painter: every triangle, boundary segment, piece of the ray and data point becomes one element
// with its depth, and all are written after one stable sort, far to near; a small depth lift draws edges
// and markers just after the facet they lie on. The legend follows below the scene.

#include "host/region_svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "host/view_projection.h"
#include "host/view_style.h"

namespace kelvani::host {
namespace {

namespace st = style;

// The objective ray is drawn in pieces so that each piece takes its own place in the depth order.
constexpr int kRayPieces = 32;

// Something to draw and its depth; deeper (smaller) things are drawn first.
struct Shape {
    double depth;
    std::string element;
};

std::string Number(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return std::string(text, result.ptr);
}

std::string Xml(const std::string& text) {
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
    const auto scaled = [shade](int channel) { return static_cast<int>(std::lround(channel * shade)); };
    return st::Css({scaled(colour.r), scaled(colour.g), scaled(colour.b)});
}

class Painter {
public:
    Painter(const Scene& scene, const SceneLayout& layout)
        : scene_(scene),
          layout_(layout),
          view_(kObliqueView, 1, layout.centre, layout.radius, kSvgWidth, kSvgSceneHeight),
          lift_(1e-3 * layout.radius) {}

    std::string Paint() {
        AddTriangles();
        AddEdges();
        AddPoints();
        AddRayAndMarkers();
        std::stable_sort(shapes_.begin(), shapes_.end(),
                         [](const Shape& a, const Shape& b) { return a.depth < b.depth; });

        constexpr int height = kSvgSceneHeight + kSvgLegendHeight;
        std::ostringstream svg;
        svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kSvgWidth << "\" height=\"" << height
            << "\" viewBox=\"0 0 " << kSvgWidth << ' ' << height << "\" font-family=\"sans-serif\" font-size=\"13\">\n"
            << "<rect width=\"100%\" height=\"100%\" fill=\"" << st::Css(st::kBackground) << "\"/>\n";
        for (const Shape& shape : shapes_) svg << shape.element << '\n';
        svg << Legend() << "</svg>\n";
        return svg.str();
    }

private:
    std::string At(const ScreenPoint& p, const char* x, const char* y) const {
        return std::string(" ") + x + "=\"" + Number(p.x) + "\" " + y + "=\"" + Number(p.y) + "\"";
    }

    void AddTriangles() {
        for (std::size_t i = 0; i < scene_.triangles.size(); ++i) {
            const Triangle& t = scene_.triangles[i];
            const bool final = layout_.on_final_facet[i];
            const Vec3 normal = Cross(t[1] - t[0], t[2] - t[0]);
            const double length = Length(normal);
            const double shade = length > 0 ? st::Shade((1 / length) * view_.Turn(normal)) : st::kDimmest;
            std::string points;
            double depth = 0;
            for (const Vec3& corner : t) {
                const ScreenPoint p = view_.Project(corner);
                points += (points.empty() ? "" : " ") + Number(p.x) + "," + Number(p.y);
                depth += p.depth / 3;
            }
            shapes_.push_back({depth, std::string("<polygon class=\"facet") + (final ? " final" : "") +
                                          "\" points=\"" + points + "\" fill=\"" +
                                          Shaded(final ? st::kFinalFacet : st::kFacet, shade) + "\" fill-opacity=\"" +
                                          Number(final ? st::kFinalFacetOpacity : st::kFacetOpacity) +
                                          "\" shape-rendering=\"crispEdges\"/>"});
        }
    }

    void AddEdges() {
        for (std::size_t f = 0; f < scene_.facets.size(); ++f) {
            const Boundary& boundary = scene_.facets[f];
            const bool final = layout_.final_facets[f];
            for (std::size_t i = 0; i < boundary.size(); ++i) {
                const ScreenPoint a = view_.Project(boundary[i]);
                const ScreenPoint b = view_.Project(boundary[(i + 1) % boundary.size()]);
                // Edges lie on their facets and are drawn just after them; the final facet's last.
                const double depth = (a.depth + b.depth) / 2 + (final ? 2 : 1) * lift_;
                shapes_.push_back({depth, std::string("<line class=\"edge") + (final ? " final" : "") + "\"" +
                                              At(a, "x1", "y1") + At(b, "x2", "y2") + " stroke=\"" +
                                              st::Css(final ? st::kFinalEdge : st::kFacetEdge) +
                                              "\" stroke-width=\"" +
                                              Number(final ? st::kFinalEdgeWidth : st::kEdgeWidth) + "\"/>"});
            }
        }
    }

    void AddPoints() {
        const std::string tail = "\" r=\"" + Number(st::kPointSize / 2) + "\" fill=\"" + st::Css(st::kPoint) + "\"/>";
        for (const Vec3& point : scene_.points) {
            const ScreenPoint p = view_.Project(point);
            shapes_.push_back({p.depth, "<circle class=\"point\" cx=\"" + Number(p.x) + "\" cy=\"" + Number(p.y) + tail});
        }
    }

    void AddMarker(const Vec3& at, const char* name, double radius, st::Rgb fill, st::Rgb stroke) {
        const ScreenPoint p = view_.Project(at);
        shapes_.push_back({p.depth + 3 * lift_, std::string("<circle class=\"") + name + "\"" + At(p, "cx", "cy") +
                                                    " r=\"" + Number(radius) + "\" fill=\"" + st::Css(fill) +
                                                    "\" stroke=\"" + st::Css(stroke) + "\" stroke-width=\"2\"/>"});
    }

    void AddRayAndMarkers() {
        AddMarker({0, 0, 0}, "origin", st::kOriginRadius, st::kOrigin, st::kOrigin);
        if (layout_.hit) AddMarker(*layout_.hit, "hit", st::kHitRadius, st::kBackground, st::kFinalEdge);
        if (!layout_.ray_end) return;

        const Vec3 end = *layout_.ray_end;
        const std::string stroke = " stroke=\"" + st::Css(st::kRay) + "\" stroke-width=\"" + Number(st::kRayWidth) +
                                   "\" stroke-linecap=\"round\"/>";
        for (int i = 0; i < kRayPieces; ++i) {
            const ScreenPoint a = view_.Project((static_cast<double>(i) / kRayPieces) * end);
            const ScreenPoint b = view_.Project((static_cast<double>(i + 1) / kRayPieces) * end);
            shapes_.push_back({(a.depth + b.depth) / 2 + lift_,
                               "<line class=\"ray\"" + At(a, "x1", "y1") + At(b, "x2", "y2") + stroke});
        }
        AddArrowHead(view_.Project((1 - 1.0 / kRayPieces) * end), view_.Project(end));
    }

    // A filled head at `tip`, pointing away from `from` on the screen; none when the ray points
    // almost straight at the viewer and has no screen direction.
    void AddArrowHead(const ScreenPoint& from, const ScreenPoint& tip) {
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
        shapes_.push_back({tip.depth + lift_, "<path class=\"ray-head\" d=\"M" + Number(tip.x) + "," + Number(tip.y) +
                                                  " L" + Number(left.x) + "," + Number(left.y) + " L" +
                                                  Number(right.x) + "," + Number(right.y) + " Z\" fill=\"" +
                                                  st::Css(st::kRay) + "\"/>"});
    }

    // The outcome and the counts on two lines, then the key in one row.
    std::string Legend() const {
        const int top = kSvgSceneHeight;
        std::ostringstream g;
        g << "<g class=\"legend\">\n"
          << "<line x1=\"0\" y1=\"" << top << "\" x2=\"" << kSvgWidth << "\" y2=\"" << top
          << "\" stroke=\"#cccccc\"/>\n"
          << "<text x=\"20\" y=\"" << top + 20 << "\" font-weight=\"bold\">" << Xml(DescribeOutcome(scene_.report))
          << "</text>\n"
          << "<text x=\"20\" y=\"" << top + 38 << "\">" << Xml(DescribeContents(scene_)) << "</text>\n";

        const int row = top + 58;
        const std::string facet = "fill=\"" + st::Css(st::kFacet) + "\" fill-opacity=\"0.6\" stroke=\"" +
                                  st::Css(st::kFacetEdge) + "\"";
        const std::string final = "fill=\"" + st::Css(st::kFinalFacet) + "\" fill-opacity=\"0.8\" stroke=\"" +
                                  st::Css(st::kFinalEdge) + "\"";
        const struct {
            std::string mark;  // drawn in a 14 x 12 box whose left edge is at x = 0
            const char* label;
        } keys[] = {
            {"<rect y=\"-6\" width=\"14\" height=\"12\" " + facet + "/>", "facets the walk stood on"},
            {"<rect y=\"-6\" width=\"14\" height=\"12\" " + final + "/>", "facet the ray hits"},
            {"<circle cx=\"7\" r=\"2\" fill=\"" + st::Css(st::kPoint) + "\"/>", "data points"},
            {"<line x2=\"14\" stroke=\"" + st::Css(st::kRay) + "\" stroke-width=\"2\"/>", "objective ray"},
            {"<circle cx=\"7\" r=\"3\" fill=\"" + st::Css(st::kOrigin) + "\"/>", "origin"},
        };
        double x = 20;
        for (const auto& key : keys) {
            g << "<g transform=\"translate(" << Number(x) << ' ' << row << ")\">" << key.mark
              << "<text x=\"20\" y=\"4\">" << key.label << "</text></g>\n";
            // About 7 pixels a character, then a gap before the next key.
            x += 20 + 7 * std::string(key.label).size() + 24;
        }
        g << "</g>\n";
        return g.str();
    }

    const Scene& scene_;
    const SceneLayout& layout_;
    ViewProjection view_;
    double lift_;  // a small depth offset that draws a mark after the facet it lies on
    std::vector<Shape> shapes_;
};

}  // namespace

std::string RegionSvg(const Scene& scene, const SceneLayout& layout) { return Painter(scene, layout).Paint(); }

}  // namespace kelvani::host
