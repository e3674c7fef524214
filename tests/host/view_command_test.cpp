// `kelvani view` on the command line, and the views that `solve --view` asks for.

#include <filesystem>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/commands.h"
#include "host/exit_status.h"
#include "support/region_scene.h"
#include "support/temp_folder.h"

namespace {

using kelvani::testing::ExportScene;
using kelvani::testing::FacetThrough;
using kelvani::testing::kOptimalReport;
using kelvani::testing::PointAt;
using kelvani::testing::TempFolder;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Parses argument lists with a fresh CLI11 app per call and checks the printed text, the exit
// status and the files left behind. The constructor exports a solve with one facet into a
// temporary folder, which is both the command's input and its default place for output. The last
// test calls WriteRegionViews directly, which returns the error text instead of printing it.
class ViewCommand : public ::testing::Test {
protected:
    ViewCommand() {
        ResultAg result;
        result.data = {PointAt({1, 2, 3})};
        result.direction = PointAt({1, 1, 1});
        result.facets.push_back(FacetThrough(false, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
        ExportScene(folder_, result, kOptimalReport);
    }

    // Runs `kelvani view ARGS...` and returns what it printed; its exit status goes to exit_status_.
    std::string View(std::vector<std::string> args) {
        CLI::App app;
        // Reset so that a second call in one test cannot show the status of the first.
        exit_status_ = 0;
        kelvani::host::AddViewCommand(app, exit_status_);
        args.insert(args.begin(), "view");
        std::vector<const char*> argv = {"kelvani"};
        // argv points into the strings of args, so "view" has to be inserted before this loop; a
        // later insertion could move them.
        for (const std::string& a : args) argv.push_back(a.c_str());
        ::testing::internal::CaptureStdout();
        // CLI11 throws on bad arguments and on --help. The capture must end before the exception
        // leaves, because googletest allows one stdout capture at a time and the next call would
        // abort.
        try {
            app.parse(static_cast<int>(argv.size()), argv.data());
        } catch (...) {
            ::testing::internal::GetCapturedStdout();
            throw;
        }
        return ::testing::internal::GetCapturedStdout();
    }

    TempFolder folder_;
    int exit_status_ = 0;
};

}  // namespace

TEST_F(ViewCommand, WritesThePageAndThePictureWhereAsked) {
    const fs::path html = folder_.path() / "out" / "page.html";
    const fs::path svg = folder_.path() / "out" / "picture.svg";
    // Only this folder is made beforehand; the command creates the two files in it.
    fs::create_directory(folder_.path() / "out");

    const std::string printed = View({folder_.path().string(), "-o", html.string(), "--svg", svg.string()});

    EXPECT_THAT(TempFolder::Read(html), HasSubstr("<canvas id=\"view\">"));
    EXPECT_THAT(TempFolder::Read(svg), HasSubstr("<polygon class=\"facet final\""));
    EXPECT_EQ(printed, "Wrote " + html.string() + "\nWrote " + svg.string() + "\n");
}

TEST_F(ViewCommand, WritesOnlyThePageIntoTheFolderByDefault) {
    View({folder_.path().string()});

    EXPECT_TRUE(fs::exists(folder_.path() / "region.html"));
    EXPECT_FALSE(fs::exists(folder_.path() / "region.svg"));
}

TEST_F(ViewCommand, FailsWithTheReasonWhenAFileIsMissing) {
    fs::remove(folder_.path() / "tmp_vis_rg.dat");

    ::testing::internal::CaptureStderr();
    // View captures stdout while stderr is being captured here; the two streams do not disturb
    // each other.
    View({folder_.path().string()});
    EXPECT_EQ(exit_status_, kelvani::host::kExitCommandFailed) << "the view was drawn without its region file";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kelvani view: " + (folder_.path() / "tmp_vis_rg.dat").string() + ": cannot be opened\n");
    // A failed run must not leave a page behind.
    EXPECT_FALSE(fs::exists(folder_.path() / "region.html"));
}

TEST_F(ViewCommand, RegionViewsAfterASolveGoBesideTheReport) {
    EXPECT_EQ(kelvani::host::WriteRegionViews(folder_.path().string()), "");
    EXPECT_TRUE(fs::exists(folder_.path() / "region.html"));
    EXPECT_TRUE(fs::exists(folder_.path() / "region.svg"));

    // The views of the first call are still in the folder, so only the returned text can show that
    // this one failed.
    fs::remove(folder_.path() / "slp-WMTR.dat");
    EXPECT_EQ(kelvani::host::WriteRegionViews(folder_.path().string()),
              (folder_.path() / "slp-WMTR.dat").string() + ": cannot be opened");
}
