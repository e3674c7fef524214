// The SVG picture and the HTML page as files: what they hold, in which order, and that the page
// needs nothing from outside itself. How the page looks is tested in region_page_test.cpp.

#include <cstddef>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/region_html.h"
#include "host/region_svg.h"
#include "host/scene.h"
#include "host/scene_layout.h"
#include "support/region_scene.h"
#include "support/temp_folder.h"

namespace {

using kelvani::host::Scene;
using kelvani::host::SceneLayout;
using kelvani::testing::ExportScene;
using kelvani::testing::FacetThrough;
using kelvani::testing::kOptimalReport;
using kelvani::testing::PointAt;
using kelvani::testing::TempFolder;
using ::testing::HasSubstr;
using ::testing::Not;

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// The scene a solve leaves, read back from its folder.
Scene SceneOf(const ResultAg& result, const std::string& report) {
    TempFolder folder;
    ExportScene(folder, result, report);
    return kelvani::host::ReadScene(folder.path());
}

std::string SvgOf(const Scene& scene) { return kelvani::host::RegionSvg(scene, kelvani::host::LayOutScene(scene)); }

// A triangle, a parallelogram and, last, a hexagon: 1 + 2 + 4 triangles in the facet file.
ResultAg ThreeFacetResult() {
    ResultAg result;
    for (int i = 0; i < 5; ++i) result.data.push_back(PointAt({static_cast<float>(i), 0, -1}));
    result.direction = PointAt({0.2f, 0.2f, 1});
    result.facets.push_back(FacetThrough(false, {{3, -1, -1}, {3, 1, -1}, {3, 0, 1}}));
    result.facets.push_back(FacetThrough(true, {{-3, -1, -1}, {-3, 1, -1}, {-3, 1, 1}, {-3, -1, 1}}));
    result.facets.push_back(
        FacetThrough(true, {{2, 0, 2}, {1, 1.5f, 2}, {-1, 1.5f, 2}, {-2, 0, 2}, {-1, -1.5f, 2}, {1, -1.5f, 2}}));
    return result;
}

// The data points of the picture: the circles of its group of points.
std::size_t DrawnPoints(const std::string& svg) {
    const std::size_t begin = svg.find("<g class=\"points\"");
    if (begin == std::string::npos) return 0;
    return Count(svg.substr(begin, svg.find("</g>", begin) - begin), "<circle cx=");
}

}  // namespace

TEST(RegionSvg, DrawsOnePolygonPerTriangleOfTheFacetFile) {
    const Scene scene = SceneOf(ThreeFacetResult(), kOptimalReport);
    ASSERT_EQ(scene.triangles.size(), 7u);

    const std::string svg = SvgOf(scene);

    EXPECT_EQ(Count(svg, "<polygon class=\"facet"), 7u);
    EXPECT_EQ(Count(svg, "<polygon class=\"facet final\""), 4u) << "the hexagon is the facet the ray hits";
    EXPECT_EQ(Count(svg, "<polygon class=\"entry-outline\""), 1u);
    EXPECT_EQ(DrawnPoints(svg), 5u);
    EXPECT_EQ(Count(svg, "<line class=\"edge final\""), 6u);
    EXPECT_EQ(Count(svg, "<line class=\"edge\""), 3u + 4u);
    EXPECT_EQ(Count(svg, "<circle class=\"hit\""), 1u);
    EXPECT_THAT(svg, HasSubstr(">Optimal solution x = (0.5, -1, 2e-07)</text>"));
    EXPECT_THAT(svg, HasSubstr(">5 data points, 3 facets recorded</text>"));
}

TEST(RegionSvg, PaintsFarThingsFirst) {
    // The fixed view looks down on the scene, so the facet at z = 5 is nearer than the one at z = -5;
    // the near one comes first in the facet file and must still be painted last.
    ResultAg result;
    result.direction = PointAt({0, 0, -1});
    result.data = {PointAt({0, 0, 9}), PointAt({0, 0, -9})};
    result.facets.push_back(FacetThrough(false, {{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}}));
    result.facets.push_back(FacetThrough(false, {{-1, -1, -5}, {1, -1, -5}, {0, 1, -5}}));

    const std::string svg = SvgOf(SceneOf(result, kOptimalReport));

    const std::size_t far_facet = svg.find("<polygon class=\"facet final\"");
    const std::size_t near_facet = svg.find("<polygon class=\"facet\"");
    ASSERT_NE(far_facet, std::string::npos);
    ASSERT_NE(near_facet, std::string::npos);
    EXPECT_LT(far_facet, near_facet);
    // The cloud lies under the region, wherever its points are; the entry facet's outline over it all.
    EXPECT_LT(svg.find("<g class=\"points\""), far_facet);
    EXPECT_LT(svg.find("</g>", svg.find("<g class=\"points\"")), far_facet);
    EXPECT_GT(svg.find("<polygon class=\"entry-outline\""), near_facet);
}

TEST(RegionSvg, RunWithoutFacetsShowsTheCloudTheRayAndTheOutcome) {
    ResultAg unlimited = ThreeFacetResult();
    unlimited.facets.clear();

    const std::string svg = SvgOf(SceneOf(unlimited, "No solution"));

    EXPECT_EQ(Count(svg, "<polygon"), 0u);
    EXPECT_EQ(DrawnPoints(svg), 5u);
    EXPECT_GT(Count(svg, "<line class=\"ray\""), 0u);
    EXPECT_EQ(Count(svg, "<circle class=\"hit\""), 0u);
    EXPECT_THAT(svg, HasSubstr(">No solution</text>"));
}

TEST(RegionSvg, ThinsALargeCloudAndSaysSo) {
    ResultAg result = ThreeFacetResult();
    result.data.clear();
    for (int j = 0; j < 10000; ++j) result.data.push_back(PointAt({static_cast<float>(j % 7), static_cast<float>(j % 11), -3}));
    const Scene scene = SceneOf(result, kOptimalReport);
    const std::string svg = SvgOf(scene);
    EXPECT_EQ(DrawnPoints(svg), kelvani::host::kDrawnPointBudget);
    EXPECT_THAT(svg, HasSubstr(">data points (an even sample of 2500 of 10000)</text>"));
    // Every k-th point: the first and the evenly spread ones.
    const kelvani::host::SceneLayout layout = kelvani::host::LayOutScene(scene);
    ASSERT_EQ(layout.drawn_points.size(), kelvani::host::kDrawnPointBudget);
    EXPECT_EQ(layout.drawn_points[1], scene.points[4]);
}

TEST(RegionSvg, RingsAnEntryFacetTooSmallToSee) {
    // A facet a thousandth of the scene's size: outlined, and ringed where it lies.
    ResultAg result = ThreeFacetResult();
    result.facets.push_back(FacetThrough(false, {{1, 1, 2}, {1.001f, 1, 2}, {1, 1.001f, 2}}));
    const std::string tiny = SvgOf(SceneOf(result, kOptimalReport));
    EXPECT_EQ(Count(tiny, "<polygon class=\"entry-outline\""), 1u);
    EXPECT_EQ(Count(tiny, "<circle class=\"entry-ring\""), 1u);
    EXPECT_THAT(tiny, HasSubstr("facet the ray enters through (ringed when too small to see)"));
    // The hexagon of the three-facet scene is large enough to see without one.
    EXPECT_EQ(Count(SvgOf(SceneOf(ThreeFacetResult(), kOptimalReport)), "<circle class=\"entry-ring\""), 0u);
}

TEST(RegionSvg, BreaksLongLegendLinesToFitTheWidth) {
    const std::string words = "Error: " + [] {
        std::string text;
        for (int i = 0; i < 60; ++i) text += "word" + std::to_string(i) + " ";
        return text;
    }();
    const std::string svg = SvgOf(SceneOf(ThreeFacetResult(), words + "\n"));
    // The 60 words come back in order over several lines, none of them past the picture's width.
    EXPECT_GT(Count(svg, "font-weight=\"bold\""), 2u);
    EXPECT_THAT(svg, HasSubstr(">Error: word0 word1 "));
    EXPECT_THAT(svg, HasSubstr(" word59</text>"));
}

TEST(RegionSvg, EscapesTheReportText) {
    const std::string svg = SvgOf(SceneOf(ThreeFacetResult(), "Error: weights <0 & \"general\"\n"));
    EXPECT_THAT(svg, HasSubstr(">Error: weights &lt;0 &amp; &quot;general&quot;</text>"));
}

TEST(RegionHtml, CarriesTheSceneInlineAndFetchesNothing) {
    const Scene scene = SceneOf(ThreeFacetResult(), "Error: see </script><script>alert(1)</script>\n");

    const std::string html = kelvani::host::RegionHtml(scene, kelvani::host::LayOutScene(scene));

    // The scene travels as JSON in the first script element; the report's text cannot end it early.
    const std::string open = "<script type=\"application/json\" id=\"scene\">";
    const std::size_t begin = html.find(open);
    ASSERT_NE(begin, std::string::npos);
    const std::size_t end = html.find("</script>", begin);
    const nlohmann::json carried = nlohmann::json::parse(html.substr(begin + open.size(), end - begin - open.size()));
    EXPECT_EQ(carried["points"].size(), 5u * 3);
    ASSERT_EQ(carried["boundaries"].size(), 3u);
    EXPECT_EQ(carried["boundaries"][2].size(), 6u * 3) << "the hexagon comes last";
    EXPECT_EQ(carried["legend"]["outcome"], "Error: see </script><script>alert(1)</script>");
    EXPECT_EQ(Count(html, "</script>"), 2u);
    for (const char* outside : {"src=", "href=", "http:", "https:", "@import", "url("}) {
        EXPECT_THAT(html, Not(HasSubstr(outside))) << "the page must be self-contained";
    }
}
