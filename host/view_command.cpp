// `kelvani view`: draws the region of a solve from what it left in a folder. A solve through this
// program leaves its record (view_record.h): the picture is drawn from the problem itself, through
// the library's exact region and in-memory solve. A folder without one (another host's solve) is drawn
// from the three visualisation files, as far as they go.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/cloud_data.h"
#include "host/commands.h"
#include "host/exit_status.h"
#include "host/library.h"
#include "host/option_values.h"
#include "host/region_html.h"
#include "host/region_scenes.h"
#include "host/region_svg.h"
#include "host/scene.h"
#include "host/scene_layout.h"
#include "host/view_record.h"
#include "kelvani/legacy/error.h"

namespace kelvani::host {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw Error(path.string() + ": cannot be written");
}

// The three files and the report of another host's solve, refused when they cannot be from one solve:
// an optimum has a facet the ray hits and x along its normal in three dimensions; the other outcomes
// leave no facets.
Scene SceneFromVisualisationFiles(const fs::path& dir) {
    Scene scene = ReadScene(dir);
    const std::string report = (dir / "slp-WMTR.dat").string();
    const bool optimal = scene.report.outcome == Outcome::kOptimal;
    if (optimal && scene.report.x.size() != 3) {
        throw Error(report + " holds a solution of " + std::to_string(scene.report.x.size()) +
                    " entries, but the visualisation files beside it come from a three-dimensional solve");
    }
    if (scene.report.outcome != Outcome::kError && optimal == scene.facets.empty()) {
        throw Error(report + " comes from another solve than the visualisation files beside it (" +
                    (optimal ? "an optimum, but they hold no facet" : "no optimum, but they hold facets") + ")");
    }
    return scene;
}

Scene SceneOfFolder(const fs::path& dir, const std::string& library_path) {
    const std::optional<ViewRecord> record = ReadViewRecord(dir);
    if (!record) return SceneFromVisualisationFiles(dir);
    CheckViewRecord(dir, *record);
    const Library library = LoadLibrary(LibraryPath(library_path));
    return SolveScene(library, ReadProblemData(record->problem), ParseReport(record->report, (dir / "slp-WMTR.dat").string()));
}

// Draws the solve in `dir`: the page to `html` and, unless `svg` is empty, the picture to `svg`.
void DrawRegion(const fs::path& dir, const fs::path& html, const fs::path& svg, const std::string& library_path) {
    const Scene scene = SceneOfFolder(dir, library_path);
    const SceneLayout layout = LayOutScene(scene);
    WriteFile(html, RegionHtml(scene, layout));
    if (!svg.empty()) WriteFile(svg, RegionSvg(scene, layout));
}

struct ViewOptions {
    std::string dir = ".";
    std::string html;  // empty: "region.html" in dir
    std::string svg;   // empty: no picture
    std::string library;
};

}  // namespace

std::string WriteRegionViews(const std::string& dir, const std::string& library_path) {
    try {
        DrawRegion(dir, fs::path(dir) / "region.html", fs::path(dir) / "region.svg", library_path);
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

void WriteScene(const Scene& scene, const std::string& html, const std::string& svg) {
    const SceneLayout layout = LayOutScene(scene);
    if (!html.empty()) WriteFile(html, RegionHtml(scene, layout));
    if (!svg.empty()) WriteFile(svg, RegionSvg(scene, layout));
}

void AddViewCommand(CLI::App& app, int& exit_status) {
    auto options = std::make_shared<ViewOptions>();
    CLI::App* view = app.add_subcommand(
        "view", "Draw the region of a solve (d = 2 or 3) as an interactive HTML page (and an SVG picture)");
    view->add_option("DIR", options->dir,
                     "Folder of the solve: its report slp-WMTR.dat with kelvani-view.json (a solve by this program), "
                     "or with tmp_vis_dt.dat, tmp_vis_fc.dat and tmp_vis_rg.dat")
        ->capture_default_str();
    view->add_option("-o,--output", options->html, "HTML page to write (default: DIR/region.html)")
        ->transform(PathOption())
        ->type_name("FILE");
    view->add_option("--svg", options->svg, "Also write an SVG picture")->transform(PathOption())->type_name("FILE");
    view->add_option("--library", options->library,
                     "The library to load (default: $KELVANI_LIBRARY, else libkelvani.so beside this program, else the "
                     "installed library)")
        ->transform(PathOption())
        ->type_name("PATH");
    view->footer(kViewExitStatusHelp);
    view->callback([options, &exit_status] {
        const fs::path html = options->html.empty() ? fs::path(options->dir) / "region.html" : fs::path(options->html);
        try {
            DrawRegion(options->dir, html, options->svg, options->library);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kelvani view: %s\n", e.what());
            exit_status = kExitCommandFailed;
            return;
        }
        std::printf("Wrote %s\n", html.string().c_str());
        if (!options->svg.empty()) std::printf("Wrote %s\n", options->svg.c_str());
    });
}

}  // namespace kelvani::host
