// The interactive page as a person sees it: opened in headless Chromium, photographed, dragged,
// zoomed and reset. Where each thing should appear is worked out here from the scene files with the
// SVG picture's projection, so the page and the picture must agree on the view as well.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/commands.h"
#include "host/scene.h"
#include "host/scene_layout.h"
#include "host/view_projection.h"
#include "support/headless_chromium.h"
#include "support/png_image.h"
#include "support/region_scene.h"
#include "support/temp_folder.h"

namespace {

using kelvani::host::kObliqueView;
using kelvani::host::Scene;
using kelvani::host::SceneLayout;
using kelvani::host::ScreenPoint;
using kelvani::host::Triangle;
using kelvani::host::Vec3;
using kelvani::host::ViewProjection;
using kelvani::testing::ExportScene;
using kelvani::testing::FacetThrough;
using kelvani::testing::HeadlessChromium;
using kelvani::testing::Image;
using kelvani::testing::kOptimalReport;
using kelvani::testing::PointAt;
using kelvani::testing::Rgb;
using kelvani::testing::TempFolder;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Seen from the fixed view: a triangle on the right and a parallelogram on the left, both in the
// plane x = 1 that faces the viewer, and above them the final facet, a hexagon at z = 2, which the
// ray along (0, 0.5, 1) hits off its centre; the data are a ring below them and four points further out.
ResultAg PageScene() {
    ResultAg result;
    for (int i = 0; i < 36; ++i) {
        const double angle = i * 2 * M_PI / 36;
        result.data.push_back(
            PointAt({static_cast<float>(4.5 * std::cos(angle)), static_cast<float>(4.5 * std::sin(angle)), -2}));
    }
    for (const float x : {-4.0f, 4.0f})
        for (const float y : {-4.0f, 4.0f}) result.data.push_back(PointAt({x, y, -3}));
    result.direction = PointAt({0, 0.5f, 1});
    result.facets.push_back(FacetThrough(false, {{1, 2, -1}, {1, 4, -1}, {1, 3, 1}}));
    result.facets.push_back(FacetThrough(true, {{1, -4, -1}, {1, -2, -1}, {1, -2, 1}, {1, -4, 1}}));
    result.facets.push_back(
        FacetThrough(true, {{2, 0, 2}, {1, 1.5f, 2}, {-1, 1.5f, 2}, {-2, 0, 2}, {-1, -1.5f, 2}, {1, -1.5f, 2}}));
    return result;
}

// The final facet's translucent orange over white, or over the blue of the facets, leaves red well
// above blue; the blue facets' colour leaves blue above red; points are dark.
bool LooksLikeFinalFacet(Rgb c) { return c[0] - c[2] > 60; }
bool LooksLikeFacet(Rgb c) { return c[2] - c[0] > 25; }
bool LooksLikePoint(Rgb c) { return c[0] + c[1] + c[2] < 350; }

Vec3 Centroid(const std::vector<Vec3>& corners) {
    Vec3 sum;
    for (const Vec3& c : corners) sum = sum + c;
    return (1.0 / static_cast<double>(corners.size())) * sum;
}

double DistanceToSegment(const ScreenPoint& p, const ScreenPoint& a, const ScreenPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool InsideTriangle(const ScreenPoint& p, const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c) {
    const auto side = [&p](const ScreenPoint& u, const ScreenPoint& v) {
        return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x);
    };
    const double s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}

// The picture's projection on the page: the canvas's own, moved to where the canvas lies.
struct CanvasView {
    ViewProjection projection;
    double left;
    double top;
    ScreenPoint Project(const Vec3& p) const {
        ScreenPoint q = projection.Project(p);
        q.x += left;
        q.y += top;
        return q;
    }
};

class RegionPage : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string binary = HeadlessChromium::Find();
        if (binary.empty()) {
            GTEST_SKIP() << "Chromium is not installed (Debian package chromium, listed in "
                            "scripts/debian-packages.txt), so the page cannot be looked at";
        }
        ExportScene(folder_, PageScene(), kOptimalReport);
        ASSERT_EQ(kelvani::host::WriteRegionViews(folder_.path().string()), "");
        scene_ = kelvani::host::ReadScene(folder_.path());
        layout_ = kelvani::host::LayOutScene(scene_);

        browser_.emplace(binary, folder_.path() / "profile", folder_.path() / "chromium.log");
        browser_->Open("file://" + (folder_.path() / "region.html").string(), kWidth, kHeight);
        const nlohmann::json box = browser_->Evaluate(
            "(() => { const r = document.getElementById('legend').getBoundingClientRect();"
            " return [r.left, r.top, r.right, r.bottom]; })()");
        legend_ = {box[0], box[1], box[2], box[3]};
        const nlohmann::json canvas = browser_->Evaluate(
            "(() => { const r = document.getElementById('view').getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height]; })()");
        canvas_ = {canvas[0], canvas[1], canvas[2], canvas[3]};
    }

    // The page's view once it has drawn everything asked of it so far.
    CanvasView PageView() {
        const nlohmann::json state = browser_->Evaluate(
            "new Promise((done) => requestAnimationFrame(() => requestAnimationFrame("
            "() => done(regionView.state()))))");
        EXPECT_EQ(state["width"], canvas_[2]);
        EXPECT_EQ(state["height"], canvas_[3]);
        yaw_ = state["yaw"];
        pitch_ = state["pitch"];
        zoom_ = state["zoom"];
        return {ViewProjection({yaw_, pitch_}, zoom_, layout_.centre, layout_.radius, canvas_[2], canvas_[3]), canvas_[0],
                canvas_[1]};
    }

    // A point of the canvas, as shares of its width and height.
    std::pair<double, double> OnCanvas(double across, double down) const {
        return {canvas_[0] + across * canvas_[2], canvas_[1] + down * canvas_[3]};
    }

    bool UnderLegend(const ScreenPoint& p) const {
        return p.x >= legend_[0] - 3 && p.x <= legend_[2] + 3 && p.y >= legend_[1] - 3 && p.y <= legend_[3] + 3;
    }

    // True when nothing but the facet `facet` is drawn near the pixel: no other triangle covers it, no
    // point, ray or mark is close, and the legend is elsewhere. Keeps the colour checks honest.
    bool ShowsOnlyFacet(const CanvasView& view, const ScreenPoint& p, std::size_t facet) const {
        if (UnderLegend(p)) return false;
        for (const Vec3& point : scene_.points) {
            const ScreenPoint q = view.Project(point);
            if (std::hypot(q.x - p.x, q.y - p.y) < 6) return false;
        }
        const Vec3 origin{0, 0, 0};
        if (DistanceToSegment(p, view.Project(origin), view.Project(*layout_.ray_end)) < 18) return false;
        for (std::size_t t = 0; t < scene_.triangles.size(); ++t) {
            const Triangle& tri = scene_.triangles[t];
            const bool own = std::all_of(tri.begin(), tri.end(), [&](const Vec3& c) {
                return std::find(scene_.facets[facet].begin(), scene_.facets[facet].end(), c) !=
                       scene_.facets[facet].end();
            });
            if (!own && InsideTriangle(p, view.Project(tri[0]), view.Project(tri[1]), view.Project(tri[2]))) return false;
        }
        return true;
    }

    Rgb PixelAt(const Image& shot, const ScreenPoint& p) const {
        return shot.At(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    // The darkest pixel within two pixels of p.
    Rgb DarkestNear(const Image& shot, const ScreenPoint& p) const {
        Rgb darkest{255, 255, 255};
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = static_cast<int>(p.x) + dx, y = static_cast<int>(p.y) + dy;
                if (!shot.Contains(x, y)) continue;
                const Rgb c = shot.At(x, y);
                if (c[0] + c[1] + c[2] < darkest[0] + darkest[1] + darkest[2]) darkest = c;
            }
        }
        return darkest;
    }

    void ExpectFinalFacetAt(const CanvasView& view, const Image& shot) const {
        const std::size_t final = scene_.facets.size() - 1;
        const ScreenPoint centre = view.Project(Centroid(scene_.facets[final]));
        ASSERT_TRUE(ShowsOnlyFacet(view, centre, final)) << "the test scene hides its final facet's centre";
        const Rgb c = PixelAt(shot, centre);
        EXPECT_TRUE(LooksLikeFinalFacet(c)) << "at (" << centre.x << ", " << centre.y << "): rgb " << c[0] << ' '
                                            << c[1] << ' ' << c[2];
    }

    // Every facet, point and the background as the scene and the view place them.
    void ExpectSceneAsSeenFrom(const CanvasView& view, const Image& shot) const {
        ASSERT_EQ(shot.width, kWidth);
        ASSERT_EQ(shot.height, kHeight);
        ExpectFinalFacetAt(view, shot);
        for (std::size_t f = 0; f + 1 < scene_.facets.size(); ++f) {
            const ScreenPoint centre = view.Project(Centroid(scene_.facets[f]));
            ASSERT_TRUE(ShowsOnlyFacet(view, centre, f)) << "the test scene hides facet " << f;
            const Rgb c = PixelAt(shot, centre);
            EXPECT_TRUE(LooksLikeFacet(c)) << "facet " << f << " at (" << centre.x << ", " << centre.y << "): rgb "
                                           << c[0] << ' ' << c[1] << ' ' << c[2];
        }
        std::size_t points_seen = 0;
        for (const Vec3& point : scene_.points) {
            const ScreenPoint p = view.Project(point);
            if (UnderLegend(p) || !shot.Contains(static_cast<int>(p.x), static_cast<int>(p.y))) continue;
            ++points_seen;
            const Rgb c = DarkestNear(shot, p);
            EXPECT_TRUE(LooksLikePoint(c)) << "no point drawn at (" << p.x << ", " << p.y << ")";
        }
        EXPECT_GE(points_seen, scene_.points.size() / 2) << "most points should be in view";
        const auto [right, bottom] = OnCanvas(1, 1);
        EXPECT_EQ(shot.At(static_cast<int>(right) - 2, static_cast<int>(bottom) - 2), (Rgb{255, 255, 255}))
            << "the background is white";
    }

    // Pixels that differ outside the legend (whose button shows where the mouse is).
    std::size_t SceneChanges(const Image& a, const Image& b) const {
        std::size_t differ = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) differ += !UnderLegend({x + 0.5, y + 0.5, 0}) && a.At(x, y) != b.At(x, y);
        return differ;
    }

    TempFolder folder_;
    Scene scene_;
    SceneLayout layout_;
    std::optional<HeadlessChromium> browser_;
    std::array<double, 4> legend_{};
    std::array<double, 4> canvas_{};  // left, top, width, height
    double yaw_ = 0, pitch_ = 0, zoom_ = 0;
};

}  // namespace

TEST_F(RegionPage, DrawsFacetsAndPointsWhereTheSceneSaysTheyAre) {
    const CanvasView view = PageView();
    EXPECT_DOUBLE_EQ(yaw_, kObliqueView.yaw);
    EXPECT_DOUBLE_EQ(pitch_, kObliqueView.pitch);
    EXPECT_DOUBLE_EQ(zoom_, 1);

    ExpectSceneAsSeenFrom(view, browser_->Screenshot());

    const nlohmann::json legend = browser_->Evaluate("document.getElementById('outcome').textContent");
    EXPECT_EQ(legend, "Optimal solution x = (0.5, -1, 2e-07)");
}

TEST_F(RegionPage, DragRotatesTheWheelZoomsAndResetRestores) {
    PageView();
    const Image first = browser_->Screenshot();

    // 80 pixels to the right and 20 down, in small moves as a hand would.
    const auto [from_x, from_y] = OnCanvas(0.7, 0.85);
    browser_->Drag(from_x, from_y, from_x + 80, from_y + 20, 8);
    const CanvasView turned = PageView();
    EXPECT_NEAR(yaw_, kObliqueView.yaw + 0.8, 1e-9);
    EXPECT_NEAR(pitch_, kObliqueView.pitch + 0.2, 1e-9);
    const Image after_drag = browser_->Screenshot();
    EXPECT_GT(SceneChanges(first, after_drag), 2000u);
    ExpectFinalFacetAt(turned, after_drag);

    const auto [middle_x, middle_y] = OnCanvas(0.5, 0.5);
    browser_->Wheel(middle_x, middle_y, -200);
    const CanvasView zoomed = PageView();
    EXPECT_GT(zoom_, 1.2);
    const Image after_wheel = browser_->Screenshot();
    EXPECT_GT(SceneChanges(after_drag, after_wheel), 2000u);
    ExpectFinalFacetAt(zoomed, after_wheel);

    const nlohmann::json button = browser_->Evaluate(
        "(() => { const r = document.getElementById('reset').getBoundingClientRect();"
        " return [(r.left + r.right) / 2, (r.top + r.bottom) / 2]; })()");
    browser_->Click(button[0], button[1]);
    PageView();
    EXPECT_DOUBLE_EQ(yaw_, kObliqueView.yaw);
    EXPECT_DOUBLE_EQ(pitch_, kObliqueView.pitch);
    EXPECT_DOUBLE_EQ(zoom_, 1);
    EXPECT_EQ(SceneChanges(first, browser_->Screenshot()), 0u);
}
