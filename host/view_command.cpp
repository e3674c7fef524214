// `kelvani view`: draws the region of a three-dimensional solve from the files it left in a folder.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/commands.h"
#include "host/region_html.h"
#include "host/region_svg.h"
#include "host/scene.h"
#include "host/scene_layout.h"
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

// Reads the scene that a solve left in `dir`, writes the page to `html` and, unless `svg` is empty,
// the picture to `svg`.
void DrawRegion(const fs::path& dir, const fs::path& html, const fs::path& svg) {
    const Scene scene = ReadScene(dir);
    const SceneLayout layout = LayOutScene(scene);
    WriteFile(html, RegionHtml(scene, layout));
    if (!svg.empty()) WriteFile(svg, RegionSvg(scene, layout));
}

struct ViewOptions {
    std::string dir = ".";
    std::string html;  // empty: "region.html" in dir
    std::string svg;   // empty: no picture
};

}  // namespace

std::string WriteRegionViews(const std::string& dir) {
    try {
        DrawRegion(dir, fs::path(dir) / "region.html", fs::path(dir) / "region.svg");
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

void AddViewCommand(CLI::App& app) {
    auto options = std::make_shared<ViewOptions>();
    CLI::App* view = app.add_subcommand(
        "view", "Draw the region of a three-dimensional solve as an interactive HTML page (and an SVG picture)");
    view->add_option("DIR", options->dir,
                     "Folder holding tmp_vis_dt.dat, tmp_vis_fc.dat, tmp_vis_rg.dat and slp-WMTR.dat")
        ->capture_default_str();
    view->add_option("-o,--output", options->html, "HTML page to write (default: DIR/region.html)");
    view->add_option("--svg", options->svg, "Also write an SVG picture from a fixed oblique view");
    view->callback([options] {
        const fs::path html = options->html.empty() ? fs::path(options->dir) / "region.html" : fs::path(options->html);
        try {
            DrawRegion(options->dir, html, options->svg);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kelvani view: %s\n", e.what());
            throw CLI::RuntimeError(1);
        }
        std::printf("Wrote %s\n", html.string().c_str());
        if (!options->svg.empty()) std::printf("Wrote %s\n", options->svg.c_str());
    });
}

}  // namespace kelvani::host
