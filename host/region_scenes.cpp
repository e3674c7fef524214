// Scenes from the loaded library's exact region (polygons in 2-D, facets in 3-D, the hull found so far
// past the vertex limit) with a solve's answer drawn in it; the answer either handed in or, on the thin
// path, from the library's in-memory solve.

#include "host/region_scenes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "host/library_values.h"
#include "kelvani/legacy/error.h"

namespace kelvani::host {
namespace {

// Oracle calls' work, in points visited, that a picture's region may take: n points a call.
constexpr double kPictureWork = 1e8;

// A value the library holds in single precision, in the fewest digits that give it back exactly.
std::string Text(double value) {
    char text[32];
    // The cast back to float picks the float digits: a stored 0.1 prints as "0.1", while its
    // widened double would print as 0.10000000149011612. to_chars writes no terminating zero, so
    // the string is built from the returned end.
    const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(value)).ptr;
    return std::string(text, end);
}

// A value of the answer as the report writes it: six significant digits.
std::string Reported(double value) {
    char text[32];
    // Adding 0.0 turns a negative zero into a plain one, so the legend reads "0" and not "-0".
    std::snprintf(text, sizeof text, "%g", value + 0.0);
    return text;
}

template <typename Format>
std::string List(const std::vector<double>& values, Format format) {
    std::string text;
    for (const double v : values) text += (text.empty() ? "" : ", ") + format(v);
    return "(" + text + ")";
}

// Reads d numbers from p and puts a flat point at z = 0, so the rest of the code works on Vec3
// alone. Needs d to be 2 or 3: anything but 3 is read as two coordinates.
Vec3 At(const double* p, int d) { return {p[0], p[1], d == 3 ? p[2] : 0.0}; }

// The corners of a flat region's polygon in order round it: by angle about their centre in the plane
// they span (`normal` across it).
Boundary PolygonOf(std::vector<Vec3> corners, const Vec3& normal) {
    Vec3 centre;
    // The mean of the corners lies inside their polygon, so each corner has its own direction from
    // it. The list must not be empty, since its first corner sets the zero angle.
    for (const Vec3& c : corners) centre = centre + (1.0 / static_cast<double>(corners.size())) * c;
    Vec3 e1 = corners.front() - centre;
    const Vec3 e2 = Cross(normal, e1);
    // The normal need not have unit length: its length stretches e2, which changes the angles but
    // not their order. For corners (1,0), (-1,0), (0,1), (0,-1) the angles are 0, pi, pi/2 and
    // -pi/2, giving the order (0,-1), (1,0), (0,1), (-1,0).
    std::sort(corners.begin(), corners.end(), [&](const Vec3& a, const Vec3& b) {
        return std::atan2(Dot(a - centre, e2), Dot(a - centre, e1)) < std::atan2(Dot(b - centre, e2), Dot(b - centre, e1));
    });
    return corners;
}

// Splits the polygon into a fan of triangles from its first corner, which covers it rightly when
// it is convex and its corners are in boundary order. Five corners give (0,1,2), (0,2,3) and
// (0,3,4); fewer than three give no triangle. Each triangle and each facet gets its layer at the
// same index in the matching layer list.
void AddPolygon(Scene& scene, Boundary polygon, int layer) {
    for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
        scene.triangles.push_back({polygon[0], polygon[i], polygon[i + 1]});
        scene.triangle_layers.push_back(layer);
    }
    // This comes after the fan because the move empties the polygon.
    scene.facets.push_back(std::move(polygon));
    scene.facet_layers.push_back(layer);
}

// Keeps the order of the facet's vertex indices, on which the fan in AddPolygon depends.
Boundary CornersOf(const RegionData& region, const RegionFacetData& facet) {
    Boundary corners;
    for (const int v : facet.vertices) corners.push_back(At(region.vertex(v), region.dimension));
    return corners;
}

// Adds the region as polygons of layer `layer`: each facet in space, the whole polygon of a flat
// region, the segment of a region on a line. Leaves out the facet `skip` (drawn apart, outlined).
void AddRegion(Scene& scene, const RegionData& region, int layer, int skip = -1) {
    // The affine dimension, not the number of coordinates, chooses the shape: a flat region in
    // space becomes one polygon. `skip` counts in this branch alone; a region of a single point
    // matches no branch and adds nothing.
    if (region.affine_dimension == 3) {
        for (std::size_t f = 0; f < region.facets.size(); ++f) {
            if (static_cast<int>(f) != skip) AddPolygon(scene, CornersOf(region, region.facets[f]), layer);
        }
    } else if (region.affine_dimension == 2) {
        std::vector<Vec3> corners;
        for (int v = 0; v < region.vertex_count(); ++v) corners.push_back(At(region.vertex(v), region.dimension));
        // Across the plane (z for a region in the plane): the cross product of two chords from the first corner.
        Vec3 normal{0, 0, 1};
        if (region.dimension == 3) {
            // Corners in line with the first chord give a zero product and are passed over. The
            // search ends once the normal differs from the starting z direction; if the plane
            // really lies across z, going on does no harm, as later products are parallel to it.
            for (std::size_t i = 2; i < corners.size() && Length(normal - Vec3{0, 0, 1}) == 0; ++i) {
                const Vec3 n = Cross(corners[1] - corners[0], corners[i] - corners[0]);
                if (Length(n) > 0) normal = n;
            }
        }
        AddPolygon(scene, PolygonOf(std::move(corners), normal), layer);
    } else if (region.affine_dimension == 1) {
        // A segment has no area, so it goes in as a facet of two corners with no triangles.
        scene.facets.push_back({At(region.vertex(0), region.dimension), At(region.vertex(1), region.dimension)});
        scene.facet_layers.push_back(layer);
    }
}

std::string RegionSummary(const RegionData& region) {
    if (region.affine_dimension == 0) return "the region is a single point";
    const std::string facets = region.affine_dimension == region.dimension ? " facets" : " edges";
    return std::to_string(region.vertex_count()) + " vertices, " + std::to_string(region.facets.size()) +
           (region.affine_dimension < region.dimension ? " sides (the region is flat)" : facets);
}

std::vector<Vec3> PointsOf(const Cloud& cloud) {
    std::vector<Vec3> points;
    points.reserve(static_cast<std::size_t>(cloud.size()));
    // Points lie one after another, so point j of a 3-D cloud starts at number 3j. The index is
    // widened before the multiplication, which could overflow an int in a large cloud.
    for (int j = 0; j < cloud.size(); ++j) points.push_back(At(&cloud.points[static_cast<std::size_t>(j) * cloud.dimension], cloud.dimension));
    return points;
}

// The options that keep the facets round an optimum with their corners.
kelvani_options FacetsKept() {
    kelvani_options options{};
    // AnswerOf copies these facets and corners, and SceneOf draws them when the region is past the
    // vertex limit.
    options.keep_facets = 1;
    options.keep_corners = 1;
    return options;
}

std::vector<double> Coordinates(const Vec3& v, int d) {
    return d == 3 ? std::vector<double>{v.x, v.y, v.z} : std::vector<double>{v.x, v.y};
}

// The scene of the problem's region with the answer drawn in it.
Scene SceneOf(const ProblemData& problem, const SolveAnswer& answer, const RegionData& region) {
    // Must be 2 or 3, which the callers check first, since the objective, normal and witness are
    // all read through At.
    const int d = problem.cloud.dimension;
    Scene scene;
    scene.dimension = d;
    scene.points = PointsOf(problem.cloud);
    scene.objective = At(problem.objective.data(), d);
    scene.origin_inside = answer.outcome == Outcome::kNoSolution;
    scene.layers = {"region"};
    const bool optimal = answer.outcome == Outcome::kOptimal;
    if (optimal && answer.normal.size() == static_cast<std::size_t>(d)) {
        // Putting a = t c into normal . a + h = 0 gives t = -h / (normal . c). With normal (-1,
        // 0), h = 2 and c = (4, 0), along is -4, t is 0.5 and the hit is (2, 0). A negative
        // `along` means the outward normal faces the ray; zero would divide by zero.
        const double along = Dot(At(answer.normal.data(), d), scene.objective);
        if (along < 0) scene.hit = (-answer.h / along) * scene.objective;
    }
    if (answer.outcome == Outcome::kUnlimited && answer.witness.size() == static_cast<std::size_t>(d)) {
        scene.witness = At(answer.witness.data(), d);
    }

    std::string region_line;
    if (region.complete) {
        int entry = -1;
        if (optimal && region.affine_dimension == d) {
            // The facet the ray enters through: of those facing the ray, the one it crosses last.
            double latest = -INFINITY;
            // A ray is inside a convex region once it has crossed the planes of all facets facing
            // it, so the largest t marks the entry. For the square 1..3 by 2..4 and c = (1, 1),
            // the left side gives t = 1 and the bottom t = 2, so it enters through the bottom at
            // (2, 2). On a tie the first facet stays.
            for (std::size_t f = 0; f < region.facets.size(); ++f) {
                const double along = Dot(At(region.facets[f].normal.data(), d), scene.objective);
                if (!(along < 0)) continue;
                const double t = -region.facets[f].h / along;
                if (t > latest) latest = t, entry = static_cast<int>(f);
            }
            // The hit from the answer's own normal takes precedence; this one stands in when the
            // answer gave none.
            if (entry >= 0 && !scene.hit) scene.hit = latest * scene.objective;
        }
        // In space the entry facet is left out here and added below, so that it ends up last in
        // scene.facets, where both painters look for it.
        AddRegion(scene, region, 0, entry);
        if (entry >= 0) {
            Boundary corners = CornersOf(region, region.facets[static_cast<std::size_t>(entry)]);
            if (d == 3) {
                AddPolygon(scene, std::move(corners), 0);
            } else {
                // The flat region's polygon is already filled, so its entry edge is added as two
                // corners without triangles.
                scene.facets.push_back(std::move(corners));
                scene.facet_layers.push_back(0);
            }
        }
        // Tells the painters to take the last facet as the entry facet, so no facet may be added
        // after this point.
        scene.last_facet_hit = entry >= 0;
        region_line = "region: " + RegionSummary(region) + ", exact";
    } else {
        // Past the limit: the hull of the vertices found so far, and the facets around the answer,
        // the deciding one last.
        AddRegion(scene, region, 0);
        region_line = "region: more than " + std::to_string(region.vertex_count()) + " vertices; drawn: the hull of " +
                      std::to_string(region.vertex_count()) + " of them (inside the region)";
        std::size_t drawn = 0;
        // An answer that is not optimal gives an empty list here, so no facets are drawn round it.
        for (const AnswerFacet& facet : optimal ? answer.facets : std::vector<AnswerFacet>{}) {
            Boundary corners;
            // Takes whole corners of d numbers: ten numbers in space give three corners, and the
            // last number is ignored.
            for (std::size_t k = 0; k + static_cast<std::size_t>(d) <= facet.corners.size(); k += static_cast<std::size_t>(d)) {
                corners.push_back(At(&facet.corners[k], d));
            }
            // Facets with too few corners are neither drawn nor counted. The rest keep the
            // answer's order, which leaves the deciding one last.
            if (d == 3 && corners.size() >= 3) {
                AddPolygon(scene, std::move(corners), 0);
                ++drawn;
            } else if (d == 2 && corners.size() == 2) {
                scene.facets.push_back(std::move(corners));
                scene.facet_layers.push_back(0);
                ++drawn;
            }
        }
        // In this branch a hit can come only from an answer normal of d entries, so reading the
        // normal below is in range.
        if (optimal && drawn == 0 && d == 2 && scene.hit) {
            // The line of the facet the ray hits, across the hit point.
            double spread = 0;
            for (const Vec3& p : scene.points) spread = std::max(spread, Length(p - *scene.hit));
            const Vec3 u = At(answer.normal.data(), d);
            // The normal turned a quarter runs along the facet. With normal (0, -1) and the
            // farthest point 50 away, `along` is (5, 0), so the line reaches 5 to each side of the
            // hit.
            const Vec3 along = (0.1 * spread) * Vec3{-u.y, u.x, 0};
            scene.facets.push_back({*scene.hit - along, *scene.hit + along});
            scene.facet_layers.push_back(0);
            region_line += " and the line of the facet the ray hits";
        } else if (optimal && drawn > 0) {
            region_line += " and the exact " + std::string(drawn == 1 ? "facet" : "facets") + " around the answer";
        }
        // In space with no facet drawn this stays false even when there is a hit, because the last
        // facet is then just one of the hull's.
        scene.last_facet_hit = optimal && (drawn > 0 || (d == 2 && scene.hit));
    }

    std::string outcome;
    switch (answer.outcome) {
        case Outcome::kOptimal:
            outcome = "Optimal: x = " + List(answer.x, Reported) + ", c.x = " + Reported(answer.objective_value);
            break;
        case Outcome::kUnlimited:
            outcome = "Unlimited: c.x falls without bound";
            if (scene.witness) outcome += " along y = " + List(Coordinates(*scene.witness, d), Reported);
            break;
        case Outcome::kNoSolution: outcome = "No solution: the origin lies in the region"; break;
        case Outcome::kError: throw Error("an error has no picture");
    }
    std::string problem_line = "c = " + List(problem.objective, Text) + ", b = " + Text(problem.rhs) + ", kind " +
                               problem.region_kind + ", \u03b1 = " + Text(problem.region_param) +
                               ", n = " + std::to_string(problem.cloud.size());
    if (!answer.method.empty()) problem_line += ", " + answer.method + " solve";
    scene.legend = {outcome, problem_line, region_line};
    return scene;
}

Outcome OutcomeOf(int status) {
    switch (status) {
        case KELVANI_OPTIMAL: return Outcome::kOptimal;
        case KELVANI_UNLIMITED: return Outcome::kUnlimited;
        case KELVANI_NO_SOLUTION: return Outcome::kNoSolution;
        // An unknown status counts as an error, which AnswerOf turns into an exception.
        default: return Outcome::kError;
    }
}

const char* OutcomeWord(Outcome outcome) {
    switch (outcome) {
        case Outcome::kOptimal: return "optimal";
        case Outcome::kUnlimited: return "unlimited";
        case Outcome::kNoSolution: return "no solution";
        case Outcome::kError: break;
    }
    return "an error";
}

void RequirePicturedDimension(int d) {
    if (d != 2 && d != 3) throw Error("the problem has d = " + std::to_string(d) + "; pictures show d = 2 or 3");
}

RegionData PictureRegion(const Library& library, const ProblemData& problem) {
    const int d = problem.cloud.dimension;
    return BuildRegion(library, problem.cloud, problem.region_kind, problem.region_param,
                       PictureVertexLimit(d, problem.cloud.size()));
}

// The report's outcome against the solve's: a picture of another solve is refused.
void RequireReported(const SolveAnswer& answer, const Report& report) {
    // Compares the kind of outcome alone; differing values of x or c.x pass.
    if (answer.outcome != report.outcome) {
        throw Error(std::string("the problem solves as ") + OutcomeWord(answer.outcome) + ", but the report says '" +
                    DescribeOutcome(report) + "'");
    }
}

}  // namespace

// Copies every number out of the library's result, so the answer stays valid after the Result that
// holds it is gone. `d` must be the dimension that was solved, as the arrays carry no length here.
SolveAnswer AnswerOf(const kelvani_result& raw, int d) {
    SolveAnswer answer;
    answer.outcome = OutcomeOf(raw.status);
    if (answer.outcome == Outcome::kError) throw Error(raw.error);
    // Without a direction the witness stays empty, and SceneOf then draws none and leaves it out
    // of the legend.
    if (answer.outcome == Outcome::kUnlimited && raw.direction != nullptr) answer.witness.assign(raw.direction, raw.direction + d);
    if (answer.outcome == Outcome::kOptimal) {
        answer.x.assign(raw.x, raw.x + d);
        answer.objective_value = raw.objective_value;
        answer.normal.assign(raw.normal, raw.normal + d);
        answer.h = raw.h;
        for (int f = 0; f < raw.facet_count; ++f) {
            const kelvani_facet& facet = raw.facets[f];
            answer.facets.push_back({std::vector<double>(facet.normal, facet.normal + d), facet.h,
                                     std::vector<double>(facet.corners, facet.corners + facet.corner_count * d)});
        }
    }
    return answer;
}

ProblemData ProblemDataOf(const kelvani_problem_file& read) {
    const kelvani_problem& p = read.problem;
    ProblemData problem;
    problem.objective.assign(p.objective, p.objective + p.dimension);
    problem.rhs = p.rhs;
    problem.region_kind = p.region_kind;
    problem.region_param = p.region_param;
    problem.cloud.dimension = p.dimension;
    // Widened before multiplying, so that a large point count times the dimension does not
    // overflow an int.
    problem.cloud.points.assign(p.points, p.points + static_cast<std::ptrdiff_t>(p.point_count) * p.dimension);
    return problem;
}

int PictureVertexLimit(int d, int n) {
    const int most = d == 2 ? 50000 : 5000;
    // max(n, 1) keeps an empty cloud from dividing by zero.
    const double affordable = kPictureWork / (static_cast<double>(std::max(n, 1)) * (d + 1));
    // For 1000 points, d = 2 allows 33333 vertices, while d = 3 would allow 25000 and is held to
    // 5000. A million points in space would allow 25 and get the floor of 100, so there the work
    // can exceed kPictureWork.
    return static_cast<int>(std::clamp(affordable, 100.0, static_cast<double>(most)));
}

Scene NestedRegionsScene(const Cloud& cloud, const std::string& kind, std::vector<RegionData> regions) {
    if (cloud.dimension != 2 && cloud.dimension != 3) {
        throw Error("the points have " + std::to_string(cloud.dimension) + " coordinates; pictures show 2 or 3");
    }
    Scene scene;
    scene.dimension = cloud.dimension;
    scene.points = PointsOf(cloud);
    // There is no ray here, so the painters must not outline the last facet as an entry.
    scene.last_facet_hit = false;
    // Ascending alpha puts the outermost region first. The position becomes the layer number, and
    // the flat SVG draws higher layers over lower ones, so inner regions stay visible. Equal
    // alphas keep the order they came in.
    std::stable_sort(regions.begin(), regions.end(), [](const RegionData& a, const RegionData& b) { return a.alpha < b.alpha; });
    std::string alpha_text, counts;
    for (std::size_t layer = 0; layer < regions.size(); ++layer) {
        const RegionData& region = regions[layer];
        AddRegion(scene, region, static_cast<int>(layer));
        scene.layers.push_back("\u03b1 = " + Text(region.alpha));
        alpha_text += (alpha_text.empty() ? "" : ", ") + Text(region.alpha);
        counts += std::string(counts.empty() ? "" : "; ") + "\u03b1 = " + Text(region.alpha) + ": " + RegionSummary(region) +
                  (region.complete ? "" : " (partial: the hull of the first vertices found)");
    }
    scene.legend = {"Trimmed regions: kind " + kind + ", \u03b1 = " + alpha_text + ", n = " + std::to_string(cloud.size()),
                    counts};
    return scene;
}

Scene SolveScene(const Library& library, const ProblemData& problem, const SolveAnswer& answer) {
    RequirePicturedDimension(problem.cloud.dimension);
    // Checked before the region is built, which is the costly step.
    if (answer.outcome == Outcome::kError) throw Error("the solve ended in an error: there is no answer to draw");
    return SceneOf(problem, answer, PictureRegion(library, problem));
}

SolveAnswer SolveInMemory(const Library& library, const ProblemData& problem) {
    RequirePicturedDimension(problem.cloud.dimension);
    kelvani_problem p{};
    p.dimension = problem.cloud.dimension;
    // The problem struct borrows pointers into `problem`, which must stay unchanged until the
    // solve returns.
    p.objective = problem.objective.data();
    p.rhs = problem.rhs;
    p.region_kind = problem.region_kind.c_str();
    p.region_param = problem.region_param;
    p.point_count = problem.cloud.size();
    p.points = problem.cloud.points.data();
    const kelvani_options options = FacetsKept();
    Result solved(library);
    library.solve_in_memory(&p, &options, &solved.raw());
    // A failed solve shows in the result's status, which AnswerOf checks and throws on.
    return AnswerOf(solved.raw(), problem.cloud.dimension);
}

Scene SolveScene(const Library& library, const std::string& problem_file, const Report& report) {
    const kelvani_options options = FacetsKept();
    const ReadProblem read(library, problem_file, options);
    // The problem must have been read successfully before its dimension and numbers are used.
    if (read.code() != KELVANI_SOLVED) throw Error(read.error());
    const kelvani_problem& p = read.raw().problem;
    RequirePicturedDimension(p.dimension);
    // Solved as the file entry solved it (alpha in single precision), drawn from the same numbers.
    Result solved(library);
    library.solve_problem_file(&read.raw(), &options, 0, &solved.raw());
    const SolveAnswer answer = AnswerOf(solved.raw(), p.dimension);
    // Refuses a mismatched report before any work goes into the region.
    RequireReported(answer, report);
    const ProblemData problem = ProblemDataOf(read.raw());
    Scene scene = SceneOf(problem, answer, PictureRegion(library, problem));
    scene.report = report;
    return scene;
}

Scene SolveScene(const Library& library, const ProblemData& problem, const Report& report) {
    // Solves again instead of trusting the report, which supplies no facets to this function; the
    // report is just compared and attached to the scene.
    const SolveAnswer answer = SolveInMemory(library, problem);
    RequireReported(answer, report);
    Scene scene = SceneOf(problem, answer, PictureRegion(library, problem));
    scene.report = report;
    return scene;
}

}  // namespace kelvani::host
