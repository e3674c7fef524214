// The visualisation files: their line format, which lines each facet gives and in which order, and
// which runs write nothing.

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/legacy/result_ag.h"
#include "support/region_scene.h"
#include "support/temp_folder.h"

namespace {

using kelvani::testing::PointAt;
using kelvani::testing::TempFolder;
using Lines = std::vector<std::string>;

// Corner i of facet f lies at (f, i, 0.5), so each line names its facet and corner.
std::vector<float> Corner(int f, int i) { return {static_cast<float>(f), static_cast<float>(i), 0.5f}; }
std::string CornerLine(int f, int i) { return std::to_string(f) + " " + std::to_string(i) + " 0.5"; }

Facet FacetWithCorners(int f, bool non_triangular, int corner_count) {
    Facet facet;
    facet.non_triangular = non_triangular;
    for (int i = 0; i < corner_count; ++i) facet.vertices.push_back(ExtremePoint{3, Corner(f, i)});
    return facet;
}

Lines CornerLines(int f, const std::vector<int>& corners) {
    Lines lines;
    for (int i : corners) lines.push_back(CornerLine(f, i));
    return lines;
}

Lines Joined(std::vector<Lines> parts) {
    Lines all;
    for (Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The lines of a text file without their line ends.
Lines ReadLines(const std::filesystem::path& file) {
    std::istringstream text(TempFolder::Read(file));
    Lines lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

const Lines kObjectiveSegment = {"0 0 0", "1 2 3"};

// A result record in three dimensions with objective (1, 2, 3), written in a temporary folder.
class VisualisationExport : public ::testing::Test {
protected:
    VisualisationExport() { result_.direction = PointAt({1, 2, 3}); }

    Lines FileLines(const char* name) const { return ReadLines(folder_.path() / name); }

    TempFolder folder_;  // the current folder, where the files are written
    ResultAg result_;
};

}  // namespace

TEST_F(VisualisationExport, WritesEachCoordinateWidenedInDefaultFormat) {
    result_.data = {PointAt({0.5f, -1, 2e-7f}), PointAt({1234567, 0.1f, -0.0f}), PointAt({3, 4, 5, 6})};
    result_.direction = PointAt({1e10f, -2.5f, 0});

    result_.GLSceneToExport();

    // 0.1f widened to double is 0.100000001490116..., which six significant digits show as 0.1.
    // Only the first three coordinates of a point are drawn.
    EXPECT_EQ(TempFolder::Read(folder_.path() / "tmp_vis_dt.dat"), "0 0 0\n0.5 -1 2e-07\n1.23457e+06 0.1 -0\n3 4 5\n");
    EXPECT_EQ(TempFolder::Read(folder_.path() / "tmp_vis_rg.dat"), "0 0 0\n1e+10 -2.5 0\n");
}

TEST_F(VisualisationExport, WritesTheOriginAndEveryDataPoint) {
    for (int i = 0; i < 7; ++i) result_.data.push_back(PointAt({static_cast<float>(i), 0, 0}));

    result_.GLSceneToExport();

    const Lines data = FileLines("tmp_vis_dt.dat");
    ASSERT_EQ(data.size(), 8u);
    EXPECT_EQ(data.front(), "0 0 0");
    EXPECT_EQ(data.back(), "6 0 0");
}

namespace {

struct ShapeCase {
    const char* name;
    bool non_triangular;
    int corner_count;
    std::vector<int> triangle_corners;  // tmp_vis_fc.dat
    std::vector<int> edge_corners;      // tmp_vis_rg.dat, before the objective segment
};

class FacetLines : public ::testing::TestWithParam<ShapeCase> {};

}  // namespace

TEST_P(FacetLines, CutTheFacetIntoTrianglesAndRunOnceAroundItsBoundary) {
    const ShapeCase& c = GetParam();
    TempFolder folder;
    ResultAg result;
    result.direction = PointAt({1, 2, 3});
    result.facets.push_back(FacetWithCorners(0, c.non_triangular, c.corner_count));

    result.GLSceneToExport();

    EXPECT_EQ(ReadLines(folder.path() / "tmp_vis_fc.dat"), CornerLines(0, c.triangle_corners));
    EXPECT_EQ(ReadLines(folder.path() / "tmp_vis_rg.dat"), Joined({CornerLines(0, c.edge_corners), kObjectiveSegment}));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FacetLines,
    ::testing::Values(
        ShapeCase{"triangle", false, 3, {0, 1, 2}, {0, 1, 1, 2, 2, 0}},
        ShapeCase{"parallelogram", true, 4, {0, 1, 2, 2, 3, 0}, {0, 1, 1, 2, 2, 3, 3, 0}},
        ShapeCase{"hexagon", true, 6,
                  {0, 1, 2, 2, 3, 4, 0, 5, 4, 2, 0, 4},
                  {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0}},
        // Any corner count other than six is cut like a parallelogram from its first four corners.
        ShapeCase{"five_corners", true, 5, {0, 1, 2, 2, 3, 0}, {0, 1, 1, 2, 2, 3, 3, 4, 4, 0}},
        // A facet drawn as a triangle uses its first three corners; its boundary uses them all.
        ShapeCase{"triangle_flag_with_four_corners", false, 4, {0, 1, 2}, {0, 1, 1, 2, 2, 3, 3, 0}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

TEST_F(VisualisationExport, WritesTriangularFacetsBeforeTheOthers) {
    result_.facets.push_back(FacetWithCorners(1, false, 3));
    result_.facets.push_back(FacetWithCorners(2, true, 4));
    result_.facets.push_back(FacetWithCorners(3, false, 3));

    result_.GLSceneToExport();

    EXPECT_EQ(FileLines("tmp_vis_fc.dat"),
              Joined({CornerLines(1, {0, 1, 2}), CornerLines(3, {0, 1, 2}), CornerLines(2, {0, 1, 2, 2, 3, 0})}));
    // The edges keep the list order.
    EXPECT_EQ(FileLines("tmp_vis_rg.dat"),
              Joined({CornerLines(1, {0, 1, 1, 2, 2, 0}), CornerLines(2, {0, 1, 1, 2, 2, 3, 3, 0}),
                      CornerLines(3, {0, 1, 1, 2, 2, 0}), kObjectiveSegment}));
}

TEST_F(VisualisationExport, SkipsFacetsWithTooFewCornersForTheirFlag) {
    result_.facets.push_back(FacetWithCorners(1, false, 0));
    result_.facets.push_back(FacetWithCorners(2, false, 2));
    result_.facets.push_back(FacetWithCorners(3, true, 3));
    Facet short_corner = FacetWithCorners(4, false, 3);
    short_corner.vertices.back().coordinates.pop_back();
    result_.facets.push_back(short_corner);
    result_.facets.push_back(FacetWithCorners(5, false, 3));

    result_.GLSceneToExport();

    EXPECT_EQ(FileLines("tmp_vis_fc.dat"), CornerLines(5, {0, 1, 2}));
    EXPECT_EQ(FileLines("tmp_vis_rg.dat"), Joined({CornerLines(5, {0, 1, 1, 2, 2, 0}), kObjectiveSegment}));
}

TEST_F(VisualisationExport, RunWithoutFacetsReplacesEarlierFiles) {
    // An earlier run with a facet, then one that ended unlimited or without a solution.
    result_.facets.push_back(FacetWithCorners(1, true, 6));
    result_.GLSceneToExport();
    ASSERT_EQ(FileLines("tmp_vis_fc.dat").size(), 12u);

    ResultAg unlimited;
    unlimited.direction = PointAt({1, 2, 3});
    unlimited.data = {PointAt({1, 1, 1}), PointAt({2, 2, 2})};
    unlimited.GLSceneToExport();

    EXPECT_EQ(FileLines("tmp_vis_dt.dat"), (Lines{"0 0 0", "1 1 1", "2 2 2"}));
    ASSERT_TRUE(std::filesystem::exists(folder_.path() / "tmp_vis_fc.dat"));
    EXPECT_EQ(std::filesystem::file_size(folder_.path() / "tmp_vis_fc.dat"), 0u);
    EXPECT_EQ(FileLines("tmp_vis_rg.dat"), kObjectiveSegment);
}

TEST_F(VisualisationExport, WritesNothingUnlessTheObjectiveHasThreeCoordinates) {
    result_.data = {PointAt({1, 1})};
    result_.facets.push_back(FacetWithCorners(1, false, 3));
    folder_.Write("tmp_vis_rg.dat", "earlier run\n");

    for (std::vector<float> objective : {std::vector<float>{1, 2}, std::vector<float>{1, 2, 3, 4}}) {
        result_.direction = PointAt(objective);
        result_.GLSceneToExport();
    }

    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "tmp_vis_dt.dat"));
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "tmp_vis_fc.dat"));
    EXPECT_EQ(TempFolder::Read(folder_.path() / "tmp_vis_rg.dat"), "earlier run\n");
}
