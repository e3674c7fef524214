// `kelvani region DATA --kind K --alpha A[,A2,...] [--svg F] [--html F]`: the exact regions of one
// cloud for several alphas, their vertex and facet counts, and (d = 2 or 3) the nested regions as a
// picture and a page. DATA is a problem file (whose kind and alpha are the defaults) or a table of
// points.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "host/cloud_data.h"
#include "host/commands.h"
#include "host/exit_status.h"
#include "host/library.h"
#include "host/option_values.h"
#include "host/region_scenes.h"
#include "kelvani/legacy/error.h"

namespace kelvani::host {
namespace {

struct RegionOptions {
    std::string data;
    std::string kind;
    std::vector<double> alphas;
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

// The counts of one region, as printed.
std::string Counts(const Library& library, const Cloud& cloud, const std::string& kind, double alpha, int max_vertices) {
    kelvani_region_result region{};
    library.region(cloud.dimension, cloud.size(), cloud.points.data(), kind.c_str(), alpha, nullptr, max_vertices, &region);
    char line[256];
    if (region.status == KELVANI_REGION_BUILT) {
        std::snprintf(line, sizeof line, "alpha %-8g %d vertices, %d facets%s (%d oracle calls)", alpha,
                      region.vertex_count, region.facet_count,
                      region.affine_dimension < region.dimension
                          ? (", flat: spans " + std::to_string(region.affine_dimension) + " dimensions").c_str()
                          : "",
                      region.oracle_calls);
    }
    const std::string error = region.error;
    const int status = region.status;
    library.free_region(&region);
    if (status != KELVANI_REGION_BUILT) throw Error("alpha " + AlphaText(alpha) + ": " + error);
    return line;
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
    Cloud cloud;
    if (LooksLikeProblemFile(options.data)) {
        ProblemData problem = ReadProblemData(options.data);
        if (options.kind.empty()) options.kind = problem.region_kind;
        if (options.alphas.empty()) options.alphas = {problem.region_param};
        cloud = std::move(problem.cloud);
    } else {
        cloud = ReadPointTable(options.data);
    }
    if (options.kind.empty()) throw Error("no region kind: give --kind (zonoid, ECH, ECH*, geometrical, manual)");
    if (options.alphas.empty()) throw Error("no alpha: give --alpha A[,A2,...]");
    const Library library = LoadLibrary(LibraryPath(options.library));
    CheckRegionChoice(library, options, cloud.size(), kind_given, alphas_given);

    std::printf("%d points in %d dimensions, kind %s\n", cloud.size(), cloud.dimension, options.kind.c_str());
    for (const double alpha : options.alphas) {
        std::printf("%s\n", Counts(library, cloud, options.kind, alpha, options.max_vertices).c_str());
    }
    if (options.svg.empty() && options.html.empty()) return;
    WriteScene(NestedRegionsScene(library, cloud, options.kind, options.alphas, options.max_vertices), options.html,
               options.svg);
    for (const std::string& file : {options.html, options.svg}) {
        if (!file.empty()) std::printf("Wrote %s\n", file.c_str());
    }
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
    region->add_option("--svg", options->svg, "Write the nested regions as an SVG picture")
        ->transform(PathOption())
        ->type_name("FILE");
    region->add_option("--html", options->html, "Write the nested regions as an interactive HTML page")
        ->transform(PathOption())
        ->type_name("FILE");
    region->add_option("--max-vertices", options->max_vertices, "Stop with an error past this many vertices of a region")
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
