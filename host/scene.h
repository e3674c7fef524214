// What a three-dimensional solve left for drawing, read back from its folder: the data cloud
// ("tmp_vis_dt.dat"), the facets cut into triangles ("tmp_vis_fc.dat"), the facets' boundaries and
// the objective ("tmp_vis_rg.dat"), and the outcome from the report ("slp-WMTR.dat").
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/vec3.h"

namespace kelvani::host {

using Triangle = std::array<Vec3, 3>;

// A facet's corners in order around its boundary.
using Boundary = std::vector<Vec3>;

enum class Outcome { kOptimal, kUnlimited, kNoSolution, kError };

struct Report {
    Outcome outcome = Outcome::kError;
    // The optimal x, each entry spelled as the report spells it (kOptimal only).
    std::vector<std::string> x;
    // What went wrong (kError only).
    std::string message;
};

struct Scene {
    std::vector<Vec3> points;
    std::vector<Triangle> triangles;
    // Read from the visualisation files: in the order the facet walk recorded them, the last the facet
    // the objective ray hits. Drawn from the exact region: its facets (in two dimensions the region's
    // polygon), and after them the facet the ray hits.
    std::vector<Boundary> facets;
    Vec3 objective;
    Report report;

    // 3: a scene in space; 2: a flat scene in the plane z = 0, seen from above.
    int dimension = 3;
    // Nested regions: the labels of the regions, outermost first, and the region of every facet and
    // every triangle (empty: all in one region).
    std::vector<std::string> layers;
    std::vector<int> facet_layers;
    std::vector<int> triangle_layers;
    // Whether the last facet is the one the objective ray hits (false for pictures without a solve).
    bool last_facet_hit = true;
    // Where the ray enters the region, when known exactly (else the layout works it out).
    std::optional<Vec3> hit;
    // For an unlimited solve: a direction y with c . y < 0 along which the region never falls below 0.
    std::optional<Vec3> witness;
    // For "No solution": the origin lies in the region.
    bool origin_inside = false;
    // The legend's lines; when empty, the outcome and what the scene holds.
    std::vector<std::string> legend;
};

// Reads the four files from `dir`. Throws kelvani::Error naming the file, the line and the offending
// text when a file is missing or is not what a solve writes.
Scene ReadScene(const std::filesystem::path& dir);

// Parses the text of a report file; `file` names it in error messages.
Report ParseReport(const std::string& text, const std::string& file);

// One line for the legend: "x = (0.5, -1, 2e-07)", "The solution is unlimited", "No solution" or
// "Error: <message>".
std::string DescribeOutcome(const Report& report);

// One line for the legend: "1000 data points, 7 facets recorded".
std::string DescribeContents(const Scene& scene);

}  // namespace kelvani::host
