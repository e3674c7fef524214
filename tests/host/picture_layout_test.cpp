// Layout that never hides or cuts, measured in headless Chromium: for every kind of picture, the page
// at 1200 x 900 and 800 x 600 keeps its legend and its picture inside the window and apart, everything
// the picture draws inside the canvas, and the legend's text all shown; the SVG keeps its legend and its
// plot inside the view box and apart, the plot inside the scene's area.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/cloud_data.h"
#include "host/library.h"
#include "host/region_data.h"
#include "host/region_scenes.h"
#include "host/region_svg.h"
#include "host/scene.h"
#include "support/headless_chromium.h"
#include "support/picture_problems.h"
#include "support/region_scene.h"
#include "support/temp_folder.h"

namespace {

using kelvani::host::Cloud;
using kelvani::host::Outcome;
using kelvani::host::ProblemData;
using kelvani::host::Report;
using kelvani::host::Scene;
using kelvani::testing::BuiltLibrary;
using kelvani::testing::GaussianCloud;
using kelvani::testing::HeadlessChromium;
using kelvani::testing::Nested;
using kelvani::testing::TempFolder;
using json = nlohmann::json;


// Draws every scene of a fixed table as a page and as an SVG, loads both in one headless browser,
// and lets script in the browser report the rectangles of legend and picture. The scenes come from
// solves with a stated outcome, from nested regions, or from files exported and read back. BoxOf
// turns the measured JSON into boxes, which Inside and Apart then judge with a small slack. Each
// page is measured at two window sizes, the SVG once in its own units.
Scene Solved(Cloud cloud, std::vector<double> c, const char* kind, double alpha, Outcome outcome) {
    ProblemData problem{std::move(c), 10, kind, alpha, std::move(cloud)};
    Report report;
    report.outcome = outcome;
    return kelvani::host::SolveScene(BuiltLibrary(), problem, report);
}

// The three visualisation files of another host's solve, with its report.
Scene FromFiles(const TempFolder& folder) {
    using kelvani::testing::FacetThrough;
    using kelvani::testing::PointAt;
    ResultAg result;
    // The angles are whole radians, so the 40 points lie on the unit circle at height -2 and none
    // repeats: i = 0 gives (1, 0, -2).
    for (int i = 0; i < 40; ++i) result.data.push_back(PointAt({static_cast<float>(std::cos(i)), static_cast<float>(std::sin(i)), -2}));
    result.direction = PointAt({0, 0.5f, 1});
    // One triangle in the plane x = 1 and one hexagon in the plane z = 2, its corners listed in
    // order around the rim.
    result.facets.push_back(FacetThrough(false, {{1, 2, -1}, {1, 4, -1}, {1, 3, 1}}));
    result.facets.push_back(FacetThrough(true, {{2, 0, 2}, {1, 1.5f, 2}, {-1, 1.5f, 2}, {-2, 0, 2}, {-1, -1.5f, 2}, {1, -1.5f, 2}}));
    // The files must be in the folder before ReadScene looks there. The report text gives the
    // scene a solution with long entries, one in exponent form.
    kelvani::testing::ExportScene(folder, result,
                                  "The optimal solution of the SLP is: \n( 0.123456, -1.23456, 2.34567e-07,  )\n");
    return kelvani::host::ReadScene(folder.path());
}

// Edges rather than a size, with y growing downwards, so top is the smaller number. The unit is
// whatever was measured: CSS pixels for the page, user units for the SVG.
struct Box {
    double left, top, right, bottom;
};

// The keys are read in the order of Box's fields. Every measuring script has to return all four,
// since reading a missing key of a const json object is undefined.
Box BoxOf(const json& r) { return {r["left"], r["top"], r["right"], r["bottom"]}; }

::testing::AssertionResult Inside(const Box& inner, const Box& outer, const char* what) {
    // Half a unit absorbs fractional layout positions: in a window 1200 wide, a right edge at
    // 1200.4 passes and one at 1200.6 fails.
    constexpr double kSlack = 0.5;
    if (inner.left >= outer.left - kSlack && inner.top >= outer.top - kSlack && inner.right <= outer.right + kSlack &&
        inner.bottom <= outer.bottom + kSlack) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << what << ": [" << inner.left << ", " << inner.top << ", " << inner.right << ", "
                                         << inner.bottom << "] reaches out of [" << outer.left << ", " << outer.top << ", "
                                         << outer.right << ", " << outer.bottom << "]";
}

::testing::AssertionResult Apart(const Box& a, const Box& b, const char* what) {
    // Here the slack forgives a thin overlap: a legend starting at 800 beside a picture ending at
    // 800.4 still counts as apart, because 800 < 799.9 is false.
    constexpr double kSlack = 0.5;
    // Boxes overlap only when their ranges meet on both axes, so a gap in one direction is enough,
    // whether the legend sits beside the picture or below it.
    const bool overlap = a.left < b.right - kSlack && b.left < a.right - kSlack && a.top < b.bottom - kSlack &&
                         b.top < a.bottom - kSlack;
    if (!overlap) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": [" << a.left << ", " << a.top << ", " << a.right << ", " << a.bottom
                                         << "] overlaps [" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "]";
}

// A parenthesised function expression, to be pasted into a larger script. It copies the edges into
// a plain object, relative to the browser's viewport, which is why the window's box can start at
// 0, 0.
constexpr const char* kBoxOf =
    "((e) => { const r = e.getBoundingClientRect(); return {left: r.left, top: r.top, right: r.right, bottom: r.bottom}; })";

TEST(PictureLayout, LegendsNeverHideOrCutThePictureAtEitherSize) {
    const std::string binary = HeadlessChromium::Find();
    if (binary.empty()) GTEST_SKIP() << "Chromium is not installed (Debian package chromium, in scripts/debian-packages.txt)";
    // Declared before the browser and so destroyed after it: the browser's profile and log lie in
    // this folder.
    TempFolder folder;
    // The names become file names and trace labels, so they must differ.
    const struct {
        const char* name;
        Scene scene;
    } pictures[] = {
        {"optimal-3d", Solved(GaussianCloud(3, 30, 3, 1), {1, 1, 1}, "zonoid", 0.3, Outcome::kOptimal)},
        {"optimal-3d-partial", Solved(GaussianCloud(3, 3000, 3, 2), {1, 0.97, 1.03}, "ECH", 0.1, Outcome::kOptimal)},
        {"unlimited-3d", Solved(GaussianCloud(3, 40, 3, 6), {-1, 0.2, 0.1}, "zonoid", 0.3, Outcome::kUnlimited)},
        {"optimal-2d", Solved(GaussianCloud(2, 200, 3, 7), {1, 0.8}, "ECH", 0.2, Outcome::kOptimal)},
        {"inside-2d", Solved(GaussianCloud(2, 50, 0, 4), {1, 0.5}, "zonoid", 0.3, Outcome::kNoSolution)},
        {"nested-2d", Nested(GaussianCloud(2, 300, 0, 3), "zonoid", {0.05, 0.1, 0.2, 0.3, 0.4, 0.5})},
        {"nested-3d", Nested(GaussianCloud(3, 30, 0, 3), "zonoid", {0.2, 0.5})},
        {"files-3d", FromFiles(folder)},
    };
    HeadlessChromium browser(binary, folder.path() / "profile", folder.path() / "chromium.log");
    for (const auto& picture : pictures) {
        const std::string page = (folder.path() / (std::string(picture.name) + ".html")).string();
        const std::string svg = (folder.path() / (std::string(picture.name) + ".svg")).string();
        kelvani::host::WriteScene(picture.scene, page, svg);
        for (const auto& [width, height] : {std::pair{1200, 900}, std::pair{800, 600}}) {
            SCOPED_TRACE(std::string(picture.name) + " at " + std::to_string(width) + " x " + std::to_string(height));
            // Opened afresh for each size, so that no layout is carried over from the previous
            // one.
            browser.Open("file://" + page, width, height);
            // A callback of requestAnimationFrame runs before its frame is painted. Waiting for a
            // second one measures after a whole frame has gone through layout and drawing.
            const json measured = browser.Evaluate(
                "new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => {"
                "  const box = " + std::string(kBoxOf) + ";"
                "  const legend = document.getElementById('legend');"
                "  done({legend: box(legend), canvas: box(document.getElementById('view')),"
                "        drawn: regionView.drawnBox(), scroll: legend.scrollHeight, client: legend.clientHeight,"
                "        scrollWidth: legend.scrollWidth, clientWidth: legend.clientWidth});"
                "})))");
            const Box window{0, 0, static_cast<double>(width), static_cast<double>(height)};
            const Box legend = BoxOf(measured["legend"]);
            const Box canvas = BoxOf(measured["canvas"]);
            EXPECT_TRUE(Inside(legend, window, "the legend"));
            EXPECT_TRUE(Inside(canvas, window, "the picture"));
            EXPECT_TRUE(Apart(legend, canvas, "the legend and the picture"));
            // Without this, a picture shrunk to almost nothing would pass the checks above. The
            // canvas must be wider than 600 at 1200 and wider than 400 at 800.
            EXPECT_GT(canvas.right - canvas.left, 0.5 * width) << "the picture keeps most of the window";
            // What the picture draws, in the canvas's own pixels.
            const Box drawn = BoxOf(measured["drawn"]);
            // The drawn box counts from the canvas's own corner, so it is held to the canvas's
            // size and not to its place in the window.
            EXPECT_TRUE(Inside(drawn, {0, 0, canvas.right - canvas.left, canvas.bottom - canvas.top}, "what is drawn"));
            // Content that overflows makes scrollHeight exceed clientHeight. Both are rounded to
            // whole pixels, hence the allowance of one.
            EXPECT_LE(measured["scroll"].get<double>(), measured["client"].get<double>() + 1) << "the legend's text is cut";
            EXPECT_LE(measured["scrollWidth"].get<double>(), measured["clientWidth"].get<double>() + 1)
                << "the legend's text is cut";
        }
        // The SVG picture, in its own units: the legend and the plot inside the view box and apart, the
        // plot inside the scene's area above the legend.
        SCOPED_TRACE(std::string(picture.name) + ".svg");
        // Opened as a document of its own, so documentElement in the script below is the svg
        // element. One window size will do, as getBBox answers in user units and not in screen
        // pixels.
        browser.Open("file://" + svg, 1200, 900);
        const json boxes = browser.Evaluate(
            "(() => { const b = (e) => { const r = e.getBBox(); return {left: r.x, top: r.y, right: r.x + r.width,"
            " bottom: r.y + r.height}; };"
            " const v = document.documentElement.viewBox.baseVal;"
            " return {legend: b(document.querySelector('g.legend')), plot: b(document.querySelector('g.plot')),"
            "         view: {left: v.x, top: v.y, right: v.x + v.width, bottom: v.y + v.height}}; })()");
        const Box view = BoxOf(boxes["view"]);
        EXPECT_TRUE(Inside(BoxOf(boxes["legend"]), view, "the SVG's legend"));
        // Tighter than the view box: the plot may not reach below kSvgSceneHeight even where the
        // legend leaves room.
        EXPECT_TRUE(Inside(BoxOf(boxes["plot"]), {0, 0, kelvani::host::kSvgWidth, kelvani::host::kSvgSceneHeight},
                           "the SVG's plot"));
        EXPECT_TRUE(Apart(BoxOf(boxes["legend"]), BoxOf(boxes["plot"]), "the SVG's legend and plot"));
    }
}

}  // namespace
