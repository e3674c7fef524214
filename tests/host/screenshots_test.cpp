// The README's pictures: the pages scripts/screenshots photographs, made here by the built program from
// the same inputs and opened in headless Chromium, and the screenshots checked in under docs/. Each must
// run without a script error, not be blank, and show the facets' colours: the orange of the facet the
// ray enters through on a solve's page, the blues of the regions on the nested one.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/headless_chromium.h"
#include "support/png_image.h"
#include "support/temp_folder.h"

namespace {

using kelvani::testing::HeadlessChromium;
using kelvani::testing::Image;
using kelvani::testing::Rgb;
using kelvani::testing::TempFolder;
namespace fs = std::filesystem;

const std::string kProgram = KELVANI_BINARY_DIR "/kelvani";
const std::string kSource = KELVANI_SOURCE_DIR "/";

// The window scripts/screenshots photographs the pages in.
constexpr int kShotWidth = 1100;
constexpr int kShotHeight = 760;

enum class Shows { kEntryFacet, kNestedRegions };

struct Picture {
    const char* page;        // made by `command` in the current folder
    const char* command;     // the arguments of the program
    const char* screenshot;  // its photograph under docs/
    Shows shows;
};

const Picture kPictures[] = {
    {"nested.html", "region examples/pictures/gaussian-2d-300.csv --kind zonoid --alpha 0.05,0.1,0.2,0.3,0.4,0.5 --html nested.html",
     "docs/nested-regions-2d.png", Shows::kNestedRegions},
    {"solve-30/region.html", "solve examples/pictures/cloud-3d-30.txt --out solve-30 --view", "docs/solve-3d-n30.png",
     Shows::kEntryFacet},
    {"solve-1000/region.html", "solve examples/pictures/cloud-3d-1000.txt --out solve-1000 --view",
     "docs/solve-3d-n1000.png", Shows::kEntryFacet},
};

// The entry facet's orange (and its outline's, and its ring's) leaves red well above blue; the nested
// regions' blues leave blue well above red.
bool EntryColoured(const Rgb& c) { return c[0] - c[2] > 60; }
bool RegionColoured(const Rgb& c) { return c[2] - c[0] > 40; }

struct Counts {
    int drawn = 0;     // pixels that are not the white background
    int coloured = 0;  // pixels of the colour the picture must show
};

Counts CountPixels(const Image& shot, Shows shows) {
    Counts counts;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const Rgb c = shot.At(x, y);
            counts.drawn += c != Rgb{255, 255, 255};
            counts.coloured += shows == Shows::kEntryFacet ? EntryColoured(c) : RegionColoured(c);
        }
    }
    return counts;
}

void ExpectPictureShown(const Image& shot, Shows shows) {
    const Counts counts = CountPixels(shot, shows);
    EXPECT_GT(counts.drawn, shot.width * shot.height / 50) << "the picture is blank";
    EXPECT_GT(counts.coloured, 300) << (shows == Shows::kEntryFacet ? "no facet the ray enters through is to be seen"
                                                                   : "no region is to be seen");
}

TEST(Screenshots, ThePagesTheScriptPhotographsDrawTheirFacets) {
    const std::string binary = HeadlessChromium::Find();
    if (binary.empty()) GTEST_SKIP() << "Chromium is not installed (Debian package chromium, in scripts/debian-packages.txt)";
    TempFolder folder;
    fs::create_directories("examples");
    fs::create_directory_symlink(kSource + "examples/pictures", "examples/pictures");
    HeadlessChromium browser(binary, folder.path() / "profile", folder.path() / "chromium.log");
    for (const Picture& picture : kPictures) {
        SCOPED_TRACE(picture.page);
        const int status = std::system((kProgram + " " + picture.command + " >/dev/null 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << picture.command;
        browser.Open("file://" + (folder.path() / picture.page).string(), kShotWidth, kShotHeight,
                     "window.pageErrors = []; window.addEventListener('error', (e) => pageErrors.push(String(e.message)));");
        EXPECT_EQ(browser.Evaluate("pageErrors"), nlohmann::json::array());
        EXPECT_EQ(browser.Evaluate("typeof regionView"), "object") << "the page's script did not run to its end";
        ExpectPictureShown(browser.Screenshot(), picture.shows);
    }
}

TEST(Screenshots, TheCheckedInPhotographsShowTheirFacets) {
    for (const Picture& picture : kPictures) {
        SCOPED_TRACE(picture.screenshot);
        const Image shot = kelvani::testing::DecodePng(TempFolder::Read(kSource + picture.screenshot));
        EXPECT_EQ(shot.width, kShotWidth);
        EXPECT_EQ(shot.height, kShotHeight);
        ExpectPictureShown(shot, picture.shows);
    }
}

}  // namespace
