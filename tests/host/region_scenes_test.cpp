// The pictures drawn from the exact region and the in-memory solve of the built library: what a
// solve's scene holds for each outcome, the nested regions, and the page itself in headless Chromium,
// which must draw something and throw nothing for every kind of picture.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/cloud_data.h"
#include "host/library.h"
#include "host/region_data.h"
#include "host/region_html.h"
#include "host/region_scenes.h"
#include "host/scene_layout.h"
#include "support/headless_chromium.h"
#include "support/picture_problems.h"
#include "kelvani/legacy/error.h"
#include "support/temp_folder.h"

namespace {

using kelvani::host::Cloud;
using kelvani::host::Outcome;
using kelvani::host::ProblemData;
using kelvani::host::Report;
using kelvani::host::Scene;
using kelvani::host::Vec3;
using kelvani::host::Dot;
using kelvani::testing::BuiltLibrary;
using kelvani::testing::GaussianCloud;
using kelvani::testing::HeadlessChromium;
using kelvani::testing::Nested;
using kelvani::testing::TempFolder;


// Builds a problem whose right-hand side is fixed at 10, the "b = 10" that the legend test reads
// back. The objective needs one entry per dimension of the cloud: the callers pair three entries
// with GaussianCloud(3, ...) and two with GaussianCloud(2, ...).
ProblemData Problem(Cloud cloud, std::vector<double> c, const char* kind, double alpha) {
    ProblemData problem;
    problem.objective = std::move(c);
    problem.rhs = 10;
    problem.region_kind = kind;
    problem.region_param = alpha;
    problem.cloud = std::move(cloud);
    return problem;
}

// Fills in a solution for the optimal outcome alone. Its entries do not have to solve the problem,
// since the tests check no more of the legend's solution than how the line begins.
Report ReportOf(Outcome outcome) {
    Report report;
    report.outcome = outcome;
    if (outcome == Outcome::kOptimal) report.x = {"1", "1", "1"};
    return report;
}

TEST(SolveScene, HighlightsTheFacetTheRayEntersAndStatesTheProblem) {
    const Scene scene = kelvani::host::SolveScene(BuiltLibrary(), Problem(GaussianCloud(3, 30, 3, 1), {1, 1, 1}, "zonoid", 0.3),
                                                  ReportOf(Outcome::kOptimal));
    ASSERT_TRUE(scene.last_facet_hit);
    // Stops the test here when there is no hit, because the checks below dereference it. The
    // objective is (1, 1, 1), so a point on the ray has equal coordinates.
    ASSERT_TRUE(scene.hit.has_value());
    // The hit point lies on the ray and on the plane of the highlighted facet.
    EXPECT_NEAR(scene.hit->x, scene.hit->y, 1e-9);
    // The highlighted facet is the last in the list; last_facet_hit speaks of that position and
    // not of an index.
    const auto& facet = scene.facets.back();
    const Vec3 a = facet[1] - facet[0], b = facet[2] - facet[0];
    const Vec3 normal{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    // The normal is not scaled to length 1, so the dot product is the distance from the plane
    // times the normal's length. Scaling the tolerance alike keeps the limit at a distance of
    // 1e-9: a normal of length 4 allows 4e-9.
    EXPECT_NEAR(Dot(normal, *scene.hit - facet[0]), 0.0, 1e-9 * std::sqrt(Dot(normal, normal)));
    ASSERT_EQ(scene.legend.size(), 3u);
    // A backward search from position 0 can match at the very start and nowhere else, so this is a
    // test for the prefix.
    EXPECT_EQ(scene.legend[0].rfind("Optimal: x = (", 0), 0u) << scene.legend[0];
    EXPECT_NE(scene.legend[0].find("c.x = "), std::string::npos);
    EXPECT_EQ(scene.legend[1], "c = (1, 1, 1), b = 10, kind zonoid, \u03b1 = 0.3, n = 30");
    EXPECT_NE(scene.legend[2].find(", exact"), std::string::npos) << scene.legend[2];
}

// The witness is a direction that separates the ray from the region. Points on the ray are
// positive multiples of the objective and have a negative dot product with it, while the region's
// corners, and so all convex mixes of them, have a positive one. Hence the ray can never enter.
TEST(SolveScene, GivesAnUnlimitedSolveItsWitnessAndNoSolutionTheOriginInside) {
    const Cloud cloud = GaussianCloud(3, 40, 3, 6);
    const Scene unlimited = kelvani::host::SolveScene(BuiltLibrary(), Problem(cloud, {-1, 0.2, 0.1}, "zonoid", 0.3),
                                                      ReportOf(Outcome::kUnlimited));
    ASSERT_TRUE(unlimited.witness.has_value());
    EXPECT_LT(Dot(*unlimited.witness, unlimited.objective), 0.0);
    for (const auto& facet : unlimited.facets)
        for (const Vec3& v : facet) EXPECT_GT(Dot(v, *unlimited.witness), 0.0);
    EXPECT_FALSE(unlimited.last_facet_hit);

    // The other way to miss an entry facet: the origin, where the ray starts, is already inside.
    // This cloud is flat, so the scene must report dimension 2 as well.
    const Scene inside = kelvani::host::SolveScene(BuiltLibrary(), Problem(GaussianCloud(2, 50, 0, 4), {1, 0.5}, "zonoid", 0.3),
                                                   ReportOf(Outcome::kNoSolution));
    EXPECT_TRUE(inside.origin_inside);
    EXPECT_EQ(inside.dimension, 2);
    EXPECT_EQ(inside.legend[0], "No solution: the origin lies in the region");
}

// The exact region is too large here, so the scene falls back to a partial hull. The legend has to
// admit that, the hull must still have a substantial number of facets, and the ray must still find
// the one it enters through.
TEST(SolveScene, PastTheVertexLimitDrawsTheHullFoundAndSaysSo) {
    const Scene scene = kelvani::host::SolveScene(BuiltLibrary(), Problem(GaussianCloud(3, 1000, 3, 2), {1, 1, 1}, "ECH", 0.1),
                                                  ReportOf(Outcome::kOptimal));
    EXPECT_NE(scene.legend[2].find("more than 5000 vertices; drawn: the hull of "), std::string::npos) << scene.legend[2];
    EXPECT_GT(scene.facets.size(), 1000u);
    EXPECT_TRUE(scene.last_facet_hit);
}

// The same cloud, objective and parameter give an optimal scene in the first test. A report of "no
// solution" contradicts that, and the scene must be refused instead of drawn with a false legend.
TEST(SolveScene, RefusesAReportOfAnotherOutcome) {
    EXPECT_THROW(kelvani::host::SolveScene(BuiltLibrary(), Problem(GaussianCloud(3, 30, 3, 1), {1, 1, 1}, "zonoid", 0.3),
                                           ReportOf(Outcome::kNoSolution)),
                 kelvani::Error);
}

TEST(NestedRegionsScene, DrawsOneRegionPerAlphaOutermostFirst) {
    // The parameters are given out of order on purpose, so the ascending layers expected below
    // show that the scene sorts them.
    const Scene scene = Nested(GaussianCloud(2, 100, 0, 3), "zonoid", {0.4, 0.1, 0.2});
    ASSERT_EQ(scene.layers, (std::vector<std::string>{"\u03b1 = 0.1", "\u03b1 = 0.2", "\u03b1 = 0.4"}));
    // In two dimensions each region is one polygon, a facet of its own layer.
    ASSERT_EQ(scene.facets.size(), 3u);
    // Entry i names the layer of facet i, as an index into the layers.
    EXPECT_EQ(scene.facet_layers, (std::vector<int>{0, 1, 2}));
    // Shoelace formula: the cross products of neighbouring corners add up to twice the signed
    // area, and the modulo closes the last edge. The unit square gives 0 + 1 + 1 + 0 = 2, so area
    // 1. The absolute value makes the winding direction irrelevant.
    const auto area = [](const std::vector<Vec3>& polygon) {
        double twice = 0;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const Vec3& a = polygon[i];
            const Vec3& b = polygon[(i + 1) % polygon.size()];
            twice += a.x * b.y - b.x * a.y;
        }
        return std::fabs(twice) / 2;
    };
    EXPECT_GT(area(scene.facets[0]), area(scene.facets[1]));
    EXPECT_GT(area(scene.facets[1]), area(scene.facets[2]));
    EXPECT_FALSE(scene.last_facet_hit);
    EXPECT_THROW(Nested(GaussianCloud(4, 10, 0, 3), "zonoid", {0.5}, 1000),
                 kelvani::Error);
}

// Every kind of picture, as a page in headless Chromium: no script error, and a canvas with something
// drawn on it beside the legend.
TEST(RegionPagePictures, DrawEveryKindOfPictureWithoutScriptErrors) {
    const std::string binary = HeadlessChromium::Find();
    // The skip also leaves the test body, so nothing below runs with an empty path.
    if (binary.empty()) GTEST_SKIP() << "Chromium is not installed (Debian package chromium, in scripts/debian-packages.txt)";
    TempFolder folder;
    // The name serves both as the trace label and as the page's file name, so it must be unique
    // within the list.
    const struct {
        const char* name;
        Scene scene;
    } pictures[] = {
        {"nested-2d", Nested(GaussianCloud(2, 100, 0, 3), "ECH", {0.2, 0.4})},
        {"nested-3d", Nested(GaussianCloud(3, 30, 0, 3), "zonoid", {0.2, 0.5})},
        {"optimal-3d", kelvani::host::SolveScene(BuiltLibrary(), Problem(GaussianCloud(3, 30, 3, 1), {1, 1, 1}, "zonoid", 0.3),
                                                 ReportOf(Outcome::kOptimal))},
        {"unlimited-3d", kelvani::host::SolveScene(BuiltLibrary(), Problem(GaussianCloud(3, 40, 3, 6), {-1, 0.2, 0.1}, "zonoid", 0.3),
                                                   ReportOf(Outcome::kUnlimited))},
        {"inside-2d", kelvani::host::SolveScene(BuiltLibrary(), Problem(GaussianCloud(2, 50, 0, 4), {1, 0.5}, "zonoid", 0.3),
                                                ReportOf(Outcome::kNoSolution))},
    };
    // Declared after the folder, the browser is destroyed before it, while the profile and log
    // paths still belong to a live folder.
    HeadlessChromium browser(binary, folder.path() / "profile", folder.path() / "chromium.log");
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        const std::string page = folder.path() / (std::string(picture.name) + ".html");
        kelvani::host::WriteScene(picture.scene, page, "");
        // The script passed along collects error messages in pageErrors. It has to be in place
        // before the page's own scripts run, or an error during loading would go unnoticed.
        browser.Open("file://" + page, 800, 600,
                     "window.pageErrors = []; window.addEventListener('error', (e) => pageErrors.push(String(e.message)));");
        EXPECT_EQ(browser.Evaluate("pageErrors"), nlohmann::json::array());
        // For a name that does not exist typeof yields "undefined" and does not throw, so a broken
        // page fails this comparison with a readable message.
        EXPECT_EQ(browser.Evaluate("typeof regionView"), "object") << "the page's script did not run to its end";
        EXPECT_EQ(browser.Evaluate("document.getElementById('outcome').textContent"), picture.scene.legend.front());
        // Pixels outside the legend's box that are not the white background.
        const nlohmann::json box = browser.Evaluate(
            "(() => { const r = document.getElementById('legend').getBoundingClientRect();"
            " return [r.left, r.top, r.right, r.bottom]; })()");
        const auto shot = browser.Screenshot();
        int drawn = 0;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                // The box holds left, top, right and bottom. Two extra pixels on each side keep
                // the legend's blurred edge from counting as drawing.
                const bool legend = x >= box[0].get<double>() - 2 && x <= box[2].get<double>() + 2 &&
                                    y >= box[1].get<double>() - 2 && y <= box[3].get<double>() + 2;
                drawn += !legend && shot.At(x, y) != kelvani::testing::Rgb{255, 255, 255};
            }
        }
        // A low bar, under half a percent of an 800 by 600 window: it tells a drawn canvas from a
        // blank one and says nothing about what is drawn.
        EXPECT_GT(drawn, 2000) << "the canvas stayed blank";
    }
}

}  // namespace
