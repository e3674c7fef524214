// `kelvani region`, and the pictures of `kelvani solve --view` and `kelvani view` as a user meets
// them: the counts and pictures of nested regions, a picture that cannot be drawn only warns, and a
// folder whose files come from another solve than its report is refused.
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/exit_status.h"
#include "support/temp_folder.h"

namespace {

using kelvani::testing::TempFolder;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

const std::string kProgram = KELVANI_BINARY_DIR "/kelvani";
const std::string kExamples = KELVANI_SOURCE_DIR "/examples/";

struct CliRun {
    int exit_code;
    std::string out;
    std::string err;
};

CliRun Kelvani(const std::string& arguments) {
    const int status = std::system((kProgram + " " + arguments + " >cli.out 2>cli.err </dev/null").c_str());
    CliRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempFolder::Read("cli.out"), TempFolder::Read("cli.err")};
    fs::remove("cli.out");
    fs::remove("cli.err");
    return run;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

TEST(RegionCommand, CountsAndDrawsTheNestedRegionsOfATable) {
    TempFolder folder;
    // The corners of a square, comma separated: zonoid 0.5 gives the diamond of the means of two
    // corners, 0.25 the square itself.
    folder.Write("square.csv", "# x, y\n0, 0\n2, 0\n2, 2\n0, 2\n");
    const CliRun run = Kelvani("region square.csv --kind zonoid --alpha 0.25,0.5 --svg r.svg --html r.html");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.rfind("4 points in 2 dimensions, kind zonoid\nalpha 0.25     4 vertices, 4 facets (", 0), 0u) << run.out;
    EXPECT_THAT(run.out, HasSubstr("\nalpha 0.5      4 vertices, 4 facets ("));
    EXPECT_THAT(run.out, HasSubstr("\nWrote r.html\nWrote r.svg\n"));
    const std::string svg = TempFolder::Read("r.svg");
    // One filled polygon of two triangles per region, and the legend's two regions.
    EXPECT_EQ(Count(svg, "<polygon class=\"facet\""), 4u);
    EXPECT_THAT(svg, HasSubstr(">\u03b1 = 0.25</text>"));
    EXPECT_THAT(svg, HasSubstr(">\u03b1 = 0.5</text>"));
    EXPECT_THAT(svg, HasSubstr("<line class=\"axis\""));
    EXPECT_THAT(TempFolder::Read("r.html"), HasSubstr("<canvas id=\"view\">"));
}

TEST(RegionCommand, TakesKindAndAlphaFromAProblemFileAndCountsAnyDimension) {
    TempFolder folder;
    folder.Write("p4.txt", "4\n1 1 1 1\n1\nmanual 0.5\n5\n0 0 0 0\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n");
    const CliRun run = Kelvani("region p4.txt");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The hull of the data: the simplex of five corners.
    EXPECT_THAT(run.out, HasSubstr("alpha 0.5      5 vertices, 5 facets"));
    const CliRun picture = Kelvani("region p4.txt --svg r.svg");
    EXPECT_EQ(picture.exit_code, kelvani::host::kExitCommandFailed);
    EXPECT_EQ(picture.err, "kelvani region: the points have 4 coordinates; pictures show 2 or 3\n");
}

TEST(RegionCommand, StopsPastTheVertexLimit) {
    TempFolder folder;
    std::string table;
    for (int i = 0; i < 60; ++i) table += std::to_string(std::cos(i * 1.7) * (1 + i % 7)) + " " + std::to_string(std::sin(i * 2.3) * (1 + i % 5)) + "\n";
    folder.Write("cloud.txt", table);
    const CliRun run = Kelvani("region cloud.txt --kind ECH --alpha 0.2 --max-vertices 10");
    EXPECT_EQ(run.exit_code, kelvani::host::kExitCommandFailed);
    EXPECT_THAT(run.err, HasSubstr("the region has more than 10 vertices, the limit given"));
}

TEST(SolveView, DrawsTwoDimensionalSolvesToo) {
    TempFolder folder;
    const CliRun run = Kelvani("solve " + kExamples + "square-2d.txt --out out --view");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_THAT(run.out, HasSubstr("view:     "));
    EXPECT_THAT(TempFolder::Read("out/region.svg"), HasSubstr("kind "));
}

TEST(SolveView, APictureThatCannotBeDrawnOnlyWarns) {
    TempFolder folder;
    fs::create_directories("out/region.html");  // a folder where the page should go
    const CliRun run = Kelvani("solve " + kExamples + "simplex-3d.txt --out out --view --json");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_THAT(run.err, HasSubstr("kelvani: warning: no views written: "));
    EXPECT_THAT(run.out, HasSubstr("\"outcome\": \"optimal\""));
}

TEST(View, RefusesAFolderWhoseReportComesFromAnotherSolve) {
    TempFolder folder;
    ASSERT_EQ(Kelvani("solve " + kExamples + "simplex-3d.txt --out out").exit_code, 0);
    ASSERT_EQ(Kelvani("view out").exit_code, 0);
    // Another host solves a two-dimensional problem into the folder: a new report beside the old files.
    folder.Write("out/slp-WMTR.dat", "The optimal solution of the SLP is: \n( 1, 2,  )\n");
    const CliRun run = Kelvani("view out");
    EXPECT_EQ(run.exit_code, kelvani::host::kExitCommandFailed);
    EXPECT_EQ(run.err, "kelvani view: out/slp-WMTR.dat comes from another solve than out/kelvani-view.json"
                           " records: solve again into this folder, or view the folder of that solve\n");

    // Without the record (a folder of another host), the three files are checked against the report.
    fs::remove("out/kelvani-view.json");
    const CliRun legacy = Kelvani("view out");
    EXPECT_EQ(legacy.exit_code, kelvani::host::kExitCommandFailed);
    EXPECT_THAT(legacy.err, HasSubstr("holds a solution of 2 entries, but the visualisation files beside it come from a "
                                      "three-dimensional solve"));
}

// The 64-bit FNV-1a digest in hexadecimal, as records of earlier releases hold it.
std::string FnvDigest(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A folder solved by an earlier release holds a record of FNV-1a digests that names no scheme: it is
// still checked, and still tells a changed problem file.
TEST(View, ChecksTheRecordOfAnEarlierRelease) {
    TempFolder folder;
    folder.Write("p.txt", TempFolder::Read(kExamples + "simplex-3d.txt"));
    ASSERT_EQ(Kelvani("solve p.txt --out out").exit_code, 0);
    nlohmann::json record = nlohmann::json::parse(TempFolder::Read("out/kelvani-view.json"));
    ASSERT_TRUE(record.contains("digest"));
    record.erase("digest");
    record["problem_digest"] = FnvDigest(TempFolder::Read("p.txt"));
    for (const char* name : {"tmp_vis_dt.dat", "tmp_vis_fc.dat", "tmp_vis_rg.dat"}) {
        record["files"][name] = FnvDigest(TempFolder::Read(std::string("out/") + name));
    }
    folder.Write("out/kelvani-view.json", record.dump(2));
    const CliRun drawn = Kelvani("view out");
    EXPECT_EQ(drawn.exit_code, 0) << drawn.err;

    folder.Write("p.txt", TempFolder::Read(kExamples + "simplex-3d.txt") + "\n");
    const CliRun changed = Kelvani("view out");
    EXPECT_EQ(changed.exit_code, kelvani::host::kExitCommandFailed);
    EXPECT_THAT(changed.err, HasSubstr("has changed or gone since its solve"));
}

TEST(View, DrawsTheLatestSolveOfAFolder) {
    TempFolder folder;
    ASSERT_EQ(Kelvani("solve " + kExamples + "simplex-3d.txt --out out").exit_code, 0);
    ASSERT_EQ(Kelvani("solve " + kExamples + "square-2d.txt --out out").exit_code, 0);
    const CliRun run = Kelvani("view out --svg out/r.svg");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The two-dimensional solve: two axes, seen from above.
    const std::string svg = TempFolder::Read("out/r.svg");
    EXPECT_EQ(Count(svg, "<line class=\"axis\""), 2u);
    EXPECT_THAT(TempFolder::Read("out/region.html"), HasSubstr("\"flat\":true"));
}

}  // namespace
