// Reading back what a solve left for drawing, and what both pictures derive from it.

#include <filesystem>
#include <ostream>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/scene.h"
#include "host/scene_layout.h"
#include "kelvani/legacy/error.h"
#include "support/region_scene.h"
#include "support/temp_folder.h"

namespace kelvani::host {

// GoogleTest finds this printer by argument-dependent lookup, so it must stand in the namespace of
// Vec3. In the unnamed namespace below, failure messages would not use it.
void PrintTo(const Vec3& p, std::ostream* out) { *out << '(' << p.x << ", " << p.y << ", " << p.z << ')'; }

}  // namespace kelvani::host

namespace {

using kelvani::host::Boundary;
using kelvani::host::Outcome;
using kelvani::host::Report;
using kelvani::host::Scene;
using kelvani::host::Vec3;
using kelvani::testing::ExportScene;
using kelvani::testing::FacetThrough;
using kelvani::testing::kOptimalReport;
using kelvani::testing::PointAt;
using kelvani::testing::TempFolder;
using ::testing::HasSubstr;

// A triangle in the plane x = 3, then the final facet: a hexagon in the plane z = 2 that the ray
// along (1, 1, 4) meets at (0.5, 0.5, 2).
ResultAg TwoFacetResult() {
    ResultAg result;
    result.data = {PointAt({1, 2, 3}), PointAt({-1, 0.5f, 0}), PointAt({0, 0, -2})};
    // The ray is t * (1, 1, 4). It reaches z = 2 at t = 0.5, inside the hexagon.
    result.direction = PointAt({1, 1, 4});
    // The ray crosses the plane x = 3 at (3, 3, 12), far above this triangle, so the hexagon is
    // the one facet it meets.
    result.facets.push_back(FacetThrough(false, {{3, -1, -1}, {3, 1, -1}, {3, 0, 1}}));
    // The hexagon must stay last, because the layout takes the last facet as the final one.
    result.facets.push_back(
        FacetThrough(true, {{2, 0, 2}, {1, 1.5f, 2}, {-1, 1.5f, 2}, {-2, 0, 2}, {-1, -1.5f, 2}, {1, -1.5f, 2}}));
    return result;
}

// The corners of TwoFacetResult's hexagon in the same order, since comparing boundaries also
// compares the starting corner and the direction. Values such as 1.5 are exact both in binary and
// in a few decimal digits, so they survive the trip through the text files and can be compared
// with ==.
const Boundary kHexagon = {{2, 0, 2}, {1, 1.5, 2}, {-1, 1.5, 2}, {-2, 0, 2}, {-1, -1.5, 2}, {1, -1.5, 2}};

// Gives each test a folder holding a complete, valid export. Tests that need another scene export
// again over it, and BrokenFolders spoils one file of it.
class SceneFolder : public ::testing::Test {
protected:
    SceneFolder() { ExportScene(folder_, TwoFacetResult(), kOptimalReport); }

    TempFolder folder_;
};

}  // namespace

TEST_F(SceneFolder, ReadsBackWhatTheExportWrote) {
    const Scene scene = kelvani::host::ReadScene(folder_.path());

    // The data file opens with a line for the origin, which the reader must not return as a point:
    // three points went in and three come out.
    EXPECT_EQ(scene.points, (std::vector<Vec3>{{1, 2, 3}, {-1, 0.5, 0}, {0, 0, -2}}));
    // One triangle for the triangular facet, four for the hexagon.
    ASSERT_EQ(scene.triangles.size(), 5u);
    // The third corner of the first triangle, which shows that both the triangles and their
    // corners keep the order of the file.
    EXPECT_EQ(scene.triangles[0][2], (Vec3{3, 0, 1}));
    ASSERT_EQ(scene.facets.size(), 2u);
    EXPECT_EQ(scene.facets[0].size(), 3u);
    EXPECT_EQ(scene.facets[1], kHexagon);
    EXPECT_EQ(scene.objective, (Vec3{1, 1, 4}));
    EXPECT_EQ(scene.report.outcome, Outcome::kOptimal);
    // The solution's entries stay text, so "2e-07" comes back exactly as the report wrote it.
    EXPECT_EQ(scene.report.x, (std::vector<std::string>{"0.5", "-1", "2e-07"}));
}

TEST_F(SceneFolder, ReadsFacetsTooSmallForTheFilesDigitsAsNothing) {
    // Facets whose corners six digits write alike (a cloud of 10^5 points has such facets), between
    // and after facets that can be seen, one of them starting where the small one lies.
    ResultAg result = TwoFacetResult();
    // Goes between the triangle and the hexagon. Six digits write all its corners as (2, 0, 2),
    // which is also the hexagon's first corner, so a reader that merely joins touching segments
    // could mix up the two boundaries.
    result.facets.insert(std::next(result.facets.begin()),
                         FacetThrough(true, {{2, 0, 2}, {2.0000001f, 0, 2}, {2.0000002f, 0, 2.0000001f}, {2, 0, 2.0000001f}}));
    // A vanishing facet at the very end as well: it must not leave an empty last entry, since the
    // last facet is the one treated as final.
    result.facets.push_back(FacetThrough(false, {{5, 5, 5}, {5.0000001f, 5, 5}, {5, 5.0000001f, 5}}));
    ExportScene(folder_, result, kOptimalReport);

    const Scene scene = kelvani::host::ReadScene(folder_.path());

    // Four facets were exported, two of which collapse to a point, so the triangle and the hexagon
    // remain.
    ASSERT_EQ(scene.facets.size(), 2u);
    EXPECT_EQ(scene.facets[0].size(), 3u);
    EXPECT_EQ(scene.facets[1], kHexagon);
}

TEST_F(SceneFolder, ReadsARunWithoutFacets) {
    ResultAg unlimited = TwoFacetResult();
    unlimited.facets.clear();
    ExportScene(folder_, unlimited, "The solution is unlimited");

    const Scene scene = kelvani::host::ReadScene(folder_.path());

    EXPECT_EQ(scene.points.size(), 3u);
    EXPECT_TRUE(scene.triangles.empty());
    EXPECT_TRUE(scene.facets.empty());
    // The objective has its own segment at the end of the ray file, so it is read back even when
    // there are no facet boundaries before it.
    EXPECT_EQ(scene.objective, (Vec3{1, 1, 4}));
    EXPECT_EQ(kelvani::host::DescribeOutcome(scene.report), "The solution is unlimited");
}

namespace {

// One report and what it should be read as. The name becomes part of the test's name, so it must
// be unique and made of letters, digits and underscores.
struct ReportCase {
    const char* name;
    std::string text;
    Outcome outcome;
    std::string description;
};

class Reports : public ::testing::TestWithParam<ReportCase> {};

}  // namespace

TEST_P(Reports, AreToldApartAndDescribed) {
    const ReportCase& c = GetParam();
    // The text is handed over directly, so these cases need no folder.
    const Report report = kelvani::host::ParseReport(c.text, "slp-WMTR.dat");
    EXPECT_EQ(report.outcome, c.outcome);
    EXPECT_EQ(kelvani::host::DescribeOutcome(report), c.description);
}

// The descriptions show what is tidied up: "( 3,  )" loses its trailing comma and becomes "(3)",
// and an error loses its line break. Entries that are inf or nan are accepted here, while the data
// file's coordinates must be finite.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, Reports,
    ::testing::Values(
        ReportCase{"optimal", kOptimalReport, Outcome::kOptimal, "Optimal solution x = (0.5, -1, 2e-07)"},
        ReportCase{"one_entry", "The optimal solution of the SLP is: \n( 3,  )\n", Outcome::kOptimal,
                   "Optimal solution x = (3)"},
        ReportCase{"non_finite_entries", "The optimal solution of the SLP is: \n( inf, -nan, 1,  )\n",
                   Outcome::kOptimal, "Optimal solution x = (inf, -nan, 1)"},
        ReportCase{"unlimited", "The solution is unlimited", Outcome::kUnlimited, "The solution is unlimited"},
        ReportCase{"no_solution", "No solution", Outcome::kNoSolution, "No solution"},
        ReportCase{"error", "Error: the problem file holds no data points\n", Outcome::kError,
                   "Error: the problem file holds no data points"}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

namespace {

// One way to spoil a single file. The message is what follows the file's full path in the error,
// so it starts with a colon and, where one line is to blame, that line's number.
struct BrokenCase {
    const char* name;
    const char* file;
    const char* text;  // nullptr: the file is missing
    const char* message;
};

// SceneFolder already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class BrokenFolders : public SceneFolder, public ::testing::WithParamInterface<BrokenCase> {};

}  // namespace

TEST_P(BrokenFolders, AreRefusedNamingFileLineAndText) {
    const BrokenCase& c = GetParam();
    const std::filesystem::path file = folder_.path() / c.file;
    // The other files stay as the valid export left them, so the complaint can be traced to this
    // one.
    if (c.text == nullptr) {
        std::filesystem::remove(file);
    } else {
        folder_.Write(c.file, c.text);
    }
    // A try block instead of EXPECT_THROW, because the wording of the error is checked too. FAIL
    // covers the case in which nothing is thrown.
    try {
        kelvani::host::ReadScene(folder_.path());
        FAIL() << "the folder was read without complaint";
    } catch (const kelvani::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr(file.string() + c.message));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenFolders,
    ::testing::Values(
        BrokenCase{"data_missing", "tmp_vis_dt.dat", nullptr, ": cannot be opened"},
        BrokenCase{"data_empty", "tmp_vis_dt.dat", "", ": empty; its first line should be the origin"},
        BrokenCase{"data_without_origin", "tmp_vis_dt.dat", "1 0 0\n", ":1: the first line should be the origin"},
        BrokenCase{"data_short_line", "tmp_vis_dt.dat", "0 0 0\n1 2 3\n1 2\n",
                   ":3: expected three coordinates 'x y z', found '1 2'"},
        BrokenCase{"data_word", "tmp_vis_dt.dat", "0 0 0\n1 x 2\n", ":2: 'x' is not a number"},
        BrokenCase{"data_trailing_text", "tmp_vis_dt.dat", "0 0 0\n1 2 3cm\n", ":2: '3cm' is not a number"},
        BrokenCase{"data_not_finite", "tmp_vis_dt.dat", "0 0 0\nnan 0 0\n", ":2: 'nan' is not a finite coordinate"},
        BrokenCase{"triangles_incomplete", "tmp_vis_fc.dat", "0 0 0\n1 0 0\n0 1 0\n0 0 1\n",
                   ": 4 lines do not make whole triangles"},
        BrokenCase{"facets_missing", "tmp_vis_fc.dat", nullptr, ": cannot be opened"},
        BrokenCase{"segments_incomplete", "tmp_vis_rg.dat", "0 0 0\n1 1 1\n2 2 2\n", ": 3 lines do not make whole segments"},
        BrokenCase{"objective_missing", "tmp_vis_rg.dat", "", ": the objective segment (the last two lines) is missing"},
        BrokenCase{"objective_not_from_origin", "tmp_vis_rg.dat", "1 0 0\n1 1 4\n",
                   ":1: the objective segment's first point should be the origin"},
        BrokenCase{"boundary_broken", "tmp_vis_rg.dat", "0 0 0\n1 0 0\n5 5 5\n0 1 0\n0 0 0\n1 1 4\n",
                   ":3: the segment does not continue the facet boundary begun at line 1"},
        BrokenCase{"boundary_open", "tmp_vis_rg.dat", "0 0 0\n1 0 0\n1 0 0\n0 1 0\n0 0 0\n1 1 4\n",
                   ":1: the facet boundary begun here does not return to its first corner"},
        BrokenCase{"report_missing", "slp-WMTR.dat", nullptr, ": cannot be opened"},
        BrokenCase{"report_foreign", "slp-WMTR.dat", "Solved!\n", ": not a solution report (it begins 'Solved!')"},
        BrokenCase{"report_without_list", "slp-WMTR.dat", "The optimal solution of the SLP is: \n0.5 -1\n",
                   ":2: expected the solution as '( x1, x2, ...,  )', found '0.5 -1'"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

TEST_F(SceneFolder, LayoutMarksTheFinalFacetAndWhereTheRayMeetsIt) {
    const Scene scene = kelvani::host::ReadScene(folder_.path());
    const kelvani::host::SceneLayout layout = kelvani::host::LayOutScene(scene);

    // The triangle first (first pass of the facet file), then the hexagon's four triangles.
    EXPECT_EQ(layout.on_final_facet, (std::vector<bool>{false, true, true, true, true}));
    // Needed before the dereferences below. The hit point is computed, not read from a file, so it
    // is compared with a tolerance.
    ASSERT_TRUE(layout.hit.has_value());
    EXPECT_NEAR(layout.hit->x, 0.5, 1e-12);
    EXPECT_NEAR(layout.hit->y, 0.5, 1e-12);
    EXPECT_NEAR(layout.hit->z, 2, 1e-12);
    // The drawn ray runs on past the hit point, along the objective.
    ASSERT_TRUE(layout.ray_end.has_value());
    EXPECT_GT(Length(*layout.ray_end), Length(*layout.hit));
    // The ray starts at the origin, so its end is also its direction, and a zero cross product
    // means that it is parallel to the objective.
    EXPECT_NEAR(Length(Cross(*layout.ray_end, scene.objective)), 0, 1e-9);
    // Everything drawn lies within the radius round the centre.
    std::vector<Vec3> drawn = scene.points;
    drawn.insert(drawn.end(), kHexagon.begin(), kHexagon.end());
    drawn.push_back(*layout.ray_end);
    drawn.push_back({0, 0, 0});
    // The farthest point may lie exactly on the sphere, so the small allowance absorbs rounding in
    // the centre and the radius.
    for (const Vec3& p : drawn) EXPECT_LE(Length(p - layout.centre), layout.radius + 1e-9);
}

TEST_F(SceneFolder, LayoutOfARunWithoutFacetsSendsTheRayPastTheCloud) {
    ResultAg unlimited = TwoFacetResult();
    unlimited.facets.clear();
    // Pointing the ray straight up lets a single coordinate show whether it ends beyond the cloud.
    unlimited.direction = PointAt({0, 0, 1});
    ExportScene(folder_, unlimited, "The solution is unlimited");

    const kelvani::host::SceneLayout layout = kelvani::host::LayOutScene(kelvani::host::ReadScene(folder_.path()));

    // The list has one entry per triangle, so without facets it is empty and not filled with
    // false.
    EXPECT_TRUE(layout.on_final_facet.empty());
    EXPECT_FALSE(layout.hit.has_value());
    ASSERT_TRUE(layout.ray_end.has_value());
    EXPECT_GT(layout.ray_end->z, 3.0) << "the highest data point is at z = 3";
}

// A default scene has no points and a zero objective, which gives the ray no direction. Its extent
// is zero too, yet the radius comes back as exactly 1, so a view scaled by it still has a size to
// work with.
TEST(SceneLayout, ZeroObjectiveHasNoRayAndASinglePointHasASize) {
    Scene scene;
    const kelvani::host::SceneLayout layout = kelvani::host::LayOutScene(scene);
    EXPECT_FALSE(layout.ray_end.has_value());
    EXPECT_FALSE(layout.hit.has_value());
    EXPECT_EQ(layout.radius, 1);
}
