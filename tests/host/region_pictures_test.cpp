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

}  // namespace

TEST(RegionSvg, DrawsOnePolygonPerTriangleOfTheFacetFile) {
    const Scene scene = SceneOf(ThreeFacetResult(), kOptimalReport);
    ASSERT_EQ(scene.triangles.size(), 7u);

    const std::string svg = SvgOf(scene);

    EXPECT_EQ(Count(svg, "<polygon"), 7u);
    EXPECT_EQ(Count(svg, "<polygon class=\"facet final\""), 4u) << "the hexagon is the facet the ray hits";
    EXPECT_EQ(Count(svg, "<circle class=\"point\""), 5u);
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
    // The point below everything comes before both facets, the one above after both.
    const std::size_t first_point = svg.find("<circle class=\"point\"");
    const std::size_t last_point = svg.rfind("<circle class=\"point\"");
    EXPECT_LT(first_point, far_facet);
    EXPECT_GT(last_point, near_facet);
}

TEST(RegionSvg, RunWithoutFacetsShowsTheCloudTheRayAndTheOutcome) {
    ResultAg unlimited = ThreeFacetResult();
    unlimited.facets.clear();

    const std::string svg = SvgOf(SceneOf(unlimited, "No solution"));

    EXPECT_EQ(Count(svg, "<polygon"), 0u);
    EXPECT_EQ(Count(svg, "<circle class=\"point\""), 5u);
    EXPECT_GT(Count(svg, "<line class=\"ray\""), 0u);
    EXPECT_EQ(Count(svg, "<circle class=\"hit\""), 0u);
    EXPECT_THAT(svg, HasSubstr(">No solution</text>"));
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
