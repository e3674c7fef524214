// `kelvani region DATA --kind K --alpha A[,A2,...] [--json] [--off F] [--svg F] [--html F]`: the exact
// regions of one cloud for several alphas, built once each: their vertex and facet counts, or the
// regions as JSON, as OFF files, and (d = 2 or 3) the nested regions as a picture and a page. DATA is a
// problem file (whose kind and alpha are the defaults) or a table of points. A region past the vertex
// limit is the hull of the first vertices found, with a warning.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/cloud_data.h"
#include "host/commands.h"
#include "host/exit_status.h"
#include "host/library.h"
#include "host/library_values.h"
#include "host/option_values.h"
#include "host/region_data.h"
#include "host/region_scenes.h"
#include "kelvani/legacy/error.h"

namespace kelvani::host {
namespace {

namespace fs = std::filesystem;

struct RegionOptions {
    std::string data;
    std::string kind;
    std::vector<double> alphas;
    bool json = false;
    std::string off;
    std::string svg;
    std::string html;
    std::string library;
    int max_vertices = 100000;
};

std::string AlphaText(double alpha) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", alpha);
    return text;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw Error(path + ": cannot be written");
}

// The OFF file of one region: `path` itself for a single alpha, else `path` with "-alpha<alpha>"
// before its extension.
std::string OffPath(const std::string& path, double alpha, bool several) {
    if (!several) return path;
    const fs::path given(path);
    return (given.parent_path() / (given.stem().string() + "-alpha" + AlphaText(alpha) + given.extension().string()))
        .string();
}

// Refuses, before anything is built or printed, a kind and alphas that give no region for n points:
// as a usage error where they come from --kind and --alpha, as the data's fault where from the
// problem file.
void CheckRegionChoice(const Library& library, const RegionOptions& options, int n, bool kind_given, bool alphas_given) {
    std::vector<double> weights(static_cast<std::size_t>(std::max(n, 1)));
    for (const double alpha : options.alphas) {
        char error[KELVANI_TEXT_SIZE];
        if (library.region_weights(options.kind.c_str(), alpha, n, weights.data(), error, sizeof error) == 0) continue;
        if (kind_given || alphas_given) {
            throw UsageError(std::string(alphas_given ? "--alpha " + AlphaText(alpha) : "--kind " + options.kind) + ": " + error);
        }
        throw Error(options.data + ": " + error);
    }
}

void RunRegionCommand(RegionOptions options) {
    const bool kind_given = !options.kind.empty();
    const bool alphas_given = !options.alphas.empty();
    const Library library = LoadLibrary(LibraryPath(options.library));
    Cloud cloud;
    if (LooksLikeProblemFile(options.data)) {
        // Read by the library's own reader, as its solve reads it.
        const ReadProblem read(library, options.data, kelvani_options{});
        if (read.code() != KELVANI_SOLVED) throw Error(read.error());
        ProblemData problem = ProblemDataOf(read.raw());
        if (options.kind.empty()) options.kind = problem.region_kind;
        if (options.alphas.empty()) options.alphas = {problem.region_param};
        cloud = std::move(problem.cloud);
    } else {
        cloud = ReadPointTable(options.data);
    }
    if (options.kind.empty()) throw Error("no region kind: give --kind (zonoid, ECH, ECH*, geometrical, manual)");
    if (options.alphas.empty()) throw Error("no alpha: give --alpha A[,A2,...]");
    CheckRegionChoice(library, options, cloud.size(), kind_given, alphas_given);

    std::vector<RegionData> regions;
    for (const double alpha : options.alphas) {
        regions.push_back(BuildRegion(library, cloud, options.kind, alpha, options.max_vertices));
        if (!regions.back().complete) {
            std::fprintf(stderr, "kelvani region: warning: alpha %g: %s\n", alpha, regions.back().warning.c_str());
        }
    }
    std::vector<std::string> written;
    if (options.json) {
        std::fputs(RegionsJson(cloud, options.kind, regions).c_str(), stdout);
    } else {
        std::printf("%d points in %d dimensions, kind %s\n", cloud.size(), cloud.dimension, options.kind.c_str());
        for (const RegionData& region : regions) std::printf("%s\n", RegionCounts(region).c_str());
    }
    if (!options.off.empty()) {
        for (const RegionData& region : regions) {
            const std::string path = OffPath(options.off, region.alpha, regions.size() > 1);
            WriteFile(path, RegionOff(region));
            written.push_back(path);
        }
    }
    if (!options.svg.empty() || !options.html.empty()) {
        WriteScene(NestedRegionsScene(cloud, options.kind, regions), options.html, options.svg);
        for (const std::string& file : {options.html, options.svg}) {
            if (!file.empty()) written.push_back(file);
        }
    }
    // With --json, standard output holds the document alone.
    for (const std::string& file : written) std::fprintf(options.json ? stderr : stdout, "Wrote %s\n", file.c_str());
}

}  // namespace

void AddRegionCommand(CLI::App& app, int& exit_status) {
    auto options = std::make_shared<RegionOptions>();
    CLI::App* region = app.add_subcommand(
        "region", "The exact trimmed regions of a cloud for several alphas: their counts and, for d = 2 or 3, a picture");
    region->add_option("DATA", options->data,
                       "A problem file, or a table of points (one a line, numbers separated by blanks or commas)")
        ->required();
    region->add_option("--kind", options->kind, "zonoid, ECH, ECH*, geometrical or manual (default: the problem file's)")
        ->type_name("KIND");
    region->add_option("--alpha", options->alphas, "One alpha or several, separated by commas (default: the problem file's)")
        ->delimiter(',')
        ->transform(NumberOption())
        ->type_name("A[,A2,...]");
    region->add_flag("--json", options->json,
                     "Print the regions as JSON instead of their counts: vertices, facets (vertex indices, unit outward "
                     "normal, offset h with normal . a + h <= 0), counts, whether each is complete");
    region->add_option("--off", options->off,
                       "Write each region (d = 2 or 3) as an OFF file; for several alphas FILE gets -alpha<A> before its "
                       "extension")
        ->transform(PathOption())
        ->type_name("FILE");
    region->add_option("--svg", options->svg, "Write the nested regions as an SVG picture")
        ->transform(PathOption())
        ->type_name("FILE");
    region->add_option("--html", options->html, "Write the nested regions as an interactive HTML page")
        ->transform(PathOption())
        ->type_name("FILE");
    region->add_option("--max-vertices", options->max_vertices,
                       "Past this many vertices of a region, stop with the hull of the first ones found (a warning)")
        ->transform(WholeNumberOption(1, 10000000))
        ->type_name("N")
        ->capture_default_str();
    region->add_option("--library", options->library,
                       "The library to load (default: $KELVANI_LIBRARY, else libkelvani.so beside this program, else the "
                       "installed library)")
        ->transform(PathOption())
        ->type_name("PATH");
    region->footer(kRegionExitStatusHelp);
    region->callback([options, &exit_status] {
        try {
            RunRegionCommand(*options);
        } catch (const UsageError& e) {
            std::fprintf(stderr, "kelvani region: %s\n", e.what());
            exit_status = kExitUsage;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kelvani region: %s\n", e.what());
            exit_status = kExitCommandFailed;
        }
    });
}

}  // namespace kelvani::host
