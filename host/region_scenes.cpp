// Scenes from the loaded library: kelvani_region for each alpha's region (polygons in 2-D, facets in
// 3-D, the hull found so far past the vertex limit) and kelvani_solve for the answer drawn in it.

#include "host/region_scenes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>

#include "kelvani/legacy/error.h"

namespace kelvani::host {
namespace {

// A value the library holds in single precision, in the fewest digits that give it back exactly.
std::string Text(double value) {
    // The cast to float comes first because to_chars writes the shortest text for the type it is
    // given: the float nearest 0.1 prints as 0.1, but widened to double it would print as
    // 0.10000000149011612. No terminating zero is written, hence the string built from the end
    // pointer.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(value)).ptr;
    return std::string(text, end);
}

std::string List(const std::vector<double>& values) {
    std::string text;
    for (const double v : values) text += (text.empty() ? "" : ", ") + Text(v);
    return "(" + text + ")";
}

template <typename T>
Vec3 At(const T* p, int d) {
    // The third number is read only when d is 3, since points of the plane are packed two by two.
    // They get z = 0, so the rest of the code can work on Vec3 throughout.
    return {p[0], p[1], d == 3 ? p[2] : 0.0};
}

// The region of kelvani_region, released when it goes out of scope.
class BuiltRegion {
public:
    BuiltRegion(const Library& library, const Cloud& cloud, const std::string& kind, double alpha, int max_vertices)
        : library_(library) {
        // The outcome is left in raw_, so callers look at built() or raw().status before they rely
        // on the region.
        library.region(cloud.dimension, cloud.size(), cloud.points.data(), kind.c_str(), alpha, nullptr, max_vertices,
                       &raw_);
    }
    ~BuiltRegion() { library_.free_region(&raw_); }
    // A copy would hold the same raw result, and both destructors would release it.
    BuiltRegion(const BuiltRegion&) = delete;
    BuiltRegion& operator=(const BuiltRegion&) = delete;

    const kelvani_region_result& raw() const { return raw_; }
    bool built() const { return raw_.status == KELVANI_REGION_BUILT; }
    // Vertices are packed one after another, `dimension` numbers each: vertex 4 in space starts at
    // number 12. The index is widened before the multiplication, so the product is not formed in
    // int.
    Vec3 Vertex(int v) const { return At(raw_.vertices + static_cast<std::ptrdiff_t>(v) * raw_.dimension, raw_.dimension); }

private:
    const Library& library_;
    kelvani_region_result raw_{};
};

// The corners of a flat region's polygon in order round it: by angle about their centre in the plane
// they span (`normal` across it).
Boundary PolygonOf(std::vector<Vec3> corners, const Vec3& normal) {
    Vec3 centre;
    // The corners' mean serves as the centre. There must be at least one corner, since front() is
    // read next.
    for (const Vec3& c : corners) centre = centre + (1.0 / static_cast<double>(corners.size())) * c;
    Vec3 e1 = corners.front() - centre;
    // The two axes are e1, towards the first corner, and e2, square to it in the plane. `normal`
    // need not have length 1: its length stretches e2, which alters the angles but not their
    // order. For corners (0,0), (1,1), (1,0), (0,1) and normal z the angles are 0, π, π/2 and
    // -π/2, giving the order (0,1), (0,0), (1,0), (1,1).
    const Vec3 e2 = Cross(normal, e1);
    std::sort(corners.begin(), corners.end(), [&](const Vec3& a, const Vec3& b) {
        return std::atan2(Dot(a - centre, e2), Dot(a - centre, e1)) < std::atan2(Dot(b - centre, e2), Dot(b - centre, e1));
    });
    return corners;
}

void AddPolygon(Scene& scene, Boundary polygon, int layer) {
    // A fan from corner 0: five corners give the triangles 0-1-2, 0-2-3 and 0-3-4. This fills the
    // polygon properly only if it is convex and its corners are in order. Writing the bound as i +
    // 1 < size keeps it from wrapping round for an empty polygon.
    for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
        scene.triangles.push_back({polygon[0], polygon[i], polygon[i + 1]});
        // One layer number is pushed per triangle, and below one per facet, because the painter
        // looks layers up by the same index.
        scene.triangle_layers.push_back(layer);
    }
    scene.facets.push_back(std::move(polygon));
    scene.facet_layers.push_back(layer);
}

// Adds the region as polygons of layer `layer`: each facet in space, the whole polygon of a flat
// region, the segment of a region on a line. Leaves out the facet `skip` (drawn apart, highlighted).
void AddRegion(Scene& scene, const BuiltRegion& region, int layer, int skip = -1) {
    const kelvani_region_result& r = region.raw();
    if (r.affine_dimension == 3) {
        for (int f = 0; f < r.facet_count; ++f) {
            if (f == skip) continue;
            Boundary corners;
            // A facet holds indices into the region's vertices. The coordinates are copied out, so
            // the scene stays valid after the BuiltRegion has released its arrays.
            for (int k = 0; k < r.facets[f].vertex_count; ++k) corners.push_back(region.Vertex(r.facets[f].vertices[k]));
            AddPolygon(scene, std::move(corners), layer);
        }
    } else if (r.affine_dimension == 2) {
        std::vector<Vec3> corners;
        for (int v = 0; v < r.vertex_count; ++v) corners.push_back(region.Vertex(v));
        // Across the plane (z for a region in the plane): the cross product of two chords from the first corner.
        Vec3 normal{0, 0, 1};
        if (r.dimension == 3) {
            // The starting z doubles as the sign that no normal has been found yet. Corners in
            // line with the first chord give a zero product and are passed over. Should a real
            // product equal z exactly, the search merely goes on, and later products lie across
            // the same plane.
            for (std::size_t i = 2; i < corners.size() && Length(normal - Vec3{0, 0, 1}) == 0; ++i) {
                const Vec3 n = Cross(corners[1] - corners[0], corners[i] - corners[0]);
                if (Length(n) > 0) normal = n;
            }
        }
        AddPolygon(scene, PolygonOf(std::move(corners), normal), layer);
    } else if (r.affine_dimension == 1) {
        // A segment has no area, so it gets a boundary of two corners and no triangles; the
        // painter draws such a boundary as one line.
        scene.facets.push_back({region.Vertex(0), region.Vertex(1)});
        scene.facet_layers.push_back(layer);
    }
}

std::string RegionSummary(const kelvani_region_result& r) {
    if (r.affine_dimension == 0) return "the region is a single point";
    const std::string facets = r.affine_dimension == r.dimension ? " facets" : " edges";
    return std::to_string(r.vertex_count) + " vertices, " + std::to_string(r.facet_count) +
           (r.affine_dimension < r.dimension ? " sides (the region is flat)" : facets);
}

std::vector<Vec3> PointsOf(const Cloud& cloud) {
    std::vector<Vec3> points;
    for (int j = 0; j < cloud.size(); ++j) points.push_back(At(&cloud.points[static_cast<std::size_t>(j * cloud.dimension)], cloud.dimension));
    return points;
}

// The in-memory solve, released when it goes out of scope.
class MemorySolve {
public:
    MemorySolve(const Library& library, const ProblemData& problem) : library_(library) {
        const int d = problem.cloud.dimension;
        // The problem file's numbers as the file entry reads them: floats, widened.
        for (const double c : problem.objective) objective_.push_back(static_cast<float>(c));
        // Rounding to float first changes the numbers: 0.1 becomes 0.10000000149011612. Solving
        // with the unrounded doubles could tip a borderline problem to another outcome, which
        // SolveScene would then reject as not matching the report.
        for (const double x : problem.cloud.points) points_.push_back(static_cast<float>(x));
        // The braces zero the fields that are not set below. The pointers are borrowed from
        // objective_, points_ and the caller's string, so all three must stay alive and unchanged
        // during the call.
        kelvani_problem p{};
        p.dimension = d;
        p.objective = objective_.data();
        p.rhs = static_cast<float>(problem.rhs);
        p.region_kind = problem.region_kind.c_str();
        p.region_param = static_cast<float>(problem.region_param);
        p.point_count = problem.cloud.size();
        p.points = points_.data();
        kelvani_options options{};
        // SolveScene needs the facets round the answer when the region is too large to draw whole.
        // Corners are asked for in space, where they are drawn as polygons; in the plane it draws
        // a line from the answer's normal instead.
        options.keep_facets = 1;
        options.keep_corners = d == 3;
        library.solve_in_memory(&p, &options, &raw_);
    }
    ~MemorySolve() { library_.free_result(&raw_); }
    MemorySolve(const MemorySolve&) = delete;
    MemorySolve& operator=(const MemorySolve&) = delete;
    const kelvani_result& raw() const { return raw_; }

private:
    const Library& library_;
    std::vector<double> objective_;
    std::vector<double> points_;
    kelvani_result raw_{};
};

// A direction y with c . y < 0 and v . y > 0 for every vertex v, if the region's vertices allow one:
// the mean of the closed cone's edges, which in three dimensions lie along the cross products of the
// region's edges and of the vertices with c, and in two along the vertices' and c's normals.
std::optional<Vec3> Witness(const BuiltRegion& region, const Vec3& c) {
    const kelvani_region_result& r = region.raw();
    std::vector<Vec3> vertices;
    // The greatest length among c and the vertices sets the scale of the tolerance further down.
    double radius = Length(c);
    for (int v = 0; v < r.vertex_count; ++v) {
        vertices.push_back(region.Vertex(v));
        radius = std::max(radius, Length(vertices.back()));
    }
    std::vector<Vec3> candidates;
    // A cross product gives a line but not which way along it the cone lies, so both unit
    // directions are tried. Zero products, from parallel vectors, are left out because they cannot
    // be scaled to length 1.
    const auto both = [&candidates](const Vec3& y) {
        if (Length(y) > 0) {
            candidates.push_back((1 / Length(y)) * y);
            candidates.push_back((-1 / Length(y)) * y);
        }
    };
    const Vec3 up{0, 0, 1};
    if (r.dimension == 2) {
        // In the plane, the product with `up` is a quarter turn: v = (3, 4) gives (-4, 3), hence
        // the candidates (-0.8, 0.6) and (0.8, -0.6).
        for (const Vec3& v : vertices) both(Cross(up, v));
        both(Cross(up, c));
    } else {
        for (int f = 0; f < r.facet_count; ++f) {
            const kelvani_region_facet& facet = r.facets[f];
            // The remainder pairs the last vertex of the facet with its first. An edge met in two
            // facets adds its candidates twice, which shifts the sum but keeps it in the cone.
            for (int k = 0; k < facet.vertex_count; ++k) {
                both(Cross(vertices[static_cast<std::size_t>(facet.vertices[k])],
                           vertices[static_cast<std::size_t>(facet.vertices[(k + 1) % facet.vertex_count])]));
            }
        }
        for (const Vec3& v : vertices) both(Cross(v, c));
    }
    // A candidate is square to the vectors it came from, but only up to rounding, so products that
    // should be zero get this much slack. With a radius of 10 it is 1e-10.
    const double tolerance = 1e-12 * radius * radius;
    const auto lowest = [&vertices](const Vec3& y) {
        double low = INFINITY;
        for (const Vec3& v : vertices) low = std::min(low, Dot(v, y));
        return low;
    };
    // Candidates within the closed cone are added up, which leads to its inside. For vertices (1,
    // 1), (1, -1), (2, 0) and c = (-1, 0), the directions (0.707, 0.707) and (0.707, -0.707) pass,
    // (0, 1) and (0, -1) fail, and the sum scales to y = (1, 0).
    Vec3 sum;
    for (const Vec3& y : candidates) {
        if (Dot(c, y) <= tolerance && lowest(y) >= -tolerance) sum = sum + y;
    }
    // The sum must pass the strict conditions with no slack, so a cone without an inside gives no
    // witness. The negated comparisons also turn away NaN, and the zero test protects the division
    // below.
    if (Length(sum) == 0 || !(Dot(c, sum) < 0) || !(lowest(sum) > 0)) return std::nullopt;
    return (1 / Length(sum)) * sum;
}

const char* StatusWord(int status) {
    switch (status) {
        case KELVANI_OPTIMAL: return "optimal";
        case KELVANI_UNLIMITED: return "unlimited";
        default: return "no solution";
    }
}

}  // namespace

Scene NestedRegionsScene(const Library& library, const Cloud& cloud, const std::string& kind,
                         const std::vector<double>& alphas, int max_vertices) {
    if (cloud.dimension != 2 && cloud.dimension != 3) {
        throw Error("the points have " + std::to_string(cloud.dimension) + " coordinates; pictures show 2 or 3");
    }
    Scene scene;
    scene.dimension = cloud.dimension;
    scene.points = PointsOf(cloud);
    // No facet here is an answer's facet, so the last one added must not be highlighted.
    scene.last_facet_hit = false;
    std::vector<double> sorted(alphas);
    // The place in ascending order becomes the layer number: alphas 0.3 and 0.1 give layer 0 to
    // 0.1 and layer 1 to 0.3. A flat picture paints higher layers over lower ones, so the order
    // decides which region stays visible. Equal alphas are kept and make separate layers.
    std::sort(sorted.begin(), sorted.end());
    std::string alpha_text, counts;
    for (std::size_t layer = 0; layer < sorted.size(); ++layer) {
        // Each region lives for one pass of the loop, so the library's arrays for different alphas
        // are not held at the same time.
        const BuiltRegion region(library, cloud, kind, sorted[layer], max_vertices);
        if (!region.built()) throw Error("the region for alpha = " + Text(sorted[layer]) + ": " + region.raw().error);
        AddRegion(scene, region, static_cast<int>(layer));
        scene.layers.push_back("\u03b1 = " + Text(sorted[layer]));
        alpha_text += (alpha_text.empty() ? "" : ", ") + Text(sorted[layer]);
        counts += std::string(counts.empty() ? "" : "; ") + "\u03b1 = " + Text(sorted[layer]) + ": " + RegionSummary(region.raw());
    }
    scene.legend = {"Trimmed regions: kind " + kind + ", \u03b1 = " + alpha_text + ", n = " + std::to_string(cloud.size()),
                    counts};
    return scene;
}

Scene SolveScene(const Library& library, const ProblemData& problem, const Report& report) {
    const int d = problem.cloud.dimension;
    if (d != 2 && d != 3) throw Error("the problem has d = " + std::to_string(d) + "; pictures show d = 2 or 3");
    const MemorySolve solve(library, problem);
    const kelvani_result& answer = solve.raw();
    if (answer.status == KELVANI_ERROR) throw Error(answer.error);
    const Outcome expected = answer.status == KELVANI_OPTIMAL     ? Outcome::kOptimal
                             : answer.status == KELVANI_UNLIMITED ? Outcome::kUnlimited
                                                                  : Outcome::kNoSolution;
    // The legend and marks are drawn from this solve while the scene carries the report, so a
    // disagreement ends here rather than in a picture that contradicts itself.
    if (expected != report.outcome) {
        throw Error(std::string("the problem solves as ") + StatusWord(answer.status) + ", but the report says '" +
                    DescribeOutcome(report) + "'");
    }

    Scene scene;
    scene.dimension = d;
    scene.report = report;
    scene.points = PointsOf(problem.cloud);
    scene.objective = At(problem.objective.data(), d);
    scene.origin_inside = answer.status == KELVANI_NO_SOLUTION;
    scene.layers = {"region"};

    const BuiltRegion region(library, problem.cloud, problem.region_kind, problem.region_param, PictureVertexLimit(d));
    const kelvani_region_result& r = region.raw();
    std::string region_line;
    if (region.built()) {
        int entry = -1;
        // Only a region of full dimension has an entry facet in this sense; for a flatter one
        // `entry` stays -1, and neither a hit point nor a highlighted facet is set.
        if (answer.status == KELVANI_OPTIMAL && r.affine_dimension == d) {
            // The facet the ray enters through: of those facing the ray, the one it crosses last.
            double latest = -INFINITY;
            for (int f = 0; f < r.facet_count; ++f) {
                double along = 0;
                for (int i = 0; i < d; ++i) along += r.facets[f].normal[i] * problem.objective[static_cast<std::size_t>(i)];
                if (!(along < 0)) continue;
                // The ray t * c meets the plane normal . x + h = 0 at t = -h / (normal . c). With
                // normal (-1, 0), h = 2 and c = (1, 0), `along` is -1 and t is 2, so the hit is
                // (2, 0). Facets with `along` at zero or above were skipped, so the division is
                // never by zero; on a tie the first facet stays.
                const double t = -r.facets[f].h / along;
                if (t > latest) latest = t, entry = f;
            }
            if (entry >= 0) scene.hit = latest * scene.objective;
        }
        AddRegion(scene, region, 0, entry);
        // The entry facet goes in after all the others because last_facet_hit marks the last facet
        // of the scene as the one hit.
        if (entry >= 0) {
            Boundary corners;
            for (int k = 0; k < r.facets[entry].vertex_count; ++k) corners.push_back(region.Vertex(r.facets[entry].vertices[k]));
            if (d == 3) {
                AddPolygon(scene, std::move(corners), 0);
            } else {
                // In the plane the facet is an edge of a polygon that is already filled, so it is
                // added as a boundary alone, without triangles.
                scene.facets.push_back(std::move(corners));
                scene.facet_layers.push_back(0);
            }
        }
        scene.last_facet_hit = entry >= 0;
        // The witness is sought only here, where all vertices are known. Past the limit, a
        // direction tested on the vertices found so far could fail on the others.
        if (answer.status == KELVANI_UNLIMITED) scene.witness = Witness(region, scene.objective);
        region_line = "region: " + RegionSummary(r) + ", exact";
    } else if (r.status == KELVANI_REGION_TOO_LARGE) {
        // Past the limit: the hull of the vertices found so far, and the facets the solve kept round its
        // answer, the deciding one last.
        AddRegion(scene, region, 0);
        region_line = "region: more than " + std::to_string(PictureVertexLimit(d)) + " vertices; drawn: the hull of " +
                      std::to_string(r.vertex_count) + " of them (inside the region)";
        for (int f = 0; f < answer.facet_count; ++f) {
            const kelvani_facet& facet = answer.facets[f];
            Boundary corners;
            for (int k = 0; k < facet.corner_count; ++k) corners.push_back(At(facet.corners + k * d, d));
            // Boundaries with fewer than three corners enclose no area and are passed over.
            if (corners.size() >= 3) AddPolygon(scene, std::move(corners), 0);
        }
        if (answer.status == KELVANI_OPTIMAL) {
            const Vec3 u = At(answer.normal, d);
            // The same ray and plane formula as for the built region, this time with the normal
            // and h that the solve itself returned.
            const Vec3 hit = (-answer.h / Dot(u, scene.objective)) * scene.objective;
            scene.hit = hit;
            if (d == 2) {
                // The line of the facet the ray hits, across the hit point.
                double spread = 0;
                // The line's length follows the distance from the hit to the farthest data point.
                // With a spread of 20 and u of length 1, it reaches 2 to either side; (-u.y, u.x)
                // is u turned a quarter, which runs along the facet.
                for (const Vec3& p : scene.points) spread = std::max(spread, Length(p - hit));
                const Vec3 along = (0.1 * spread) * Vec3{-u.y, u.x, 0};
                scene.facets.push_back({hit - along, hit + along});
                scene.facet_layers.push_back(0);
            }
            region_line += d == 3 ? " and the exact " + std::string(answer.facet_count == 1 ? "facet" : "facets") +
                                        " around the answer"
                                  : " and the line of the facet the ray hits";
        }
        // The facet test covers a solve that returned nothing to draw, where there is no last
        // facet to mark.
        scene.last_facet_hit = answer.status == KELVANI_OPTIMAL && !scene.facets.empty();
    } else {
        throw Error(r.error);
    }

    std::string outcome;
    switch (answer.status) {
        case KELVANI_OPTIMAL:
            outcome = "Optimal: x = " + List(std::vector<double>(answer.x, answer.x + d)) +
                      ", c.x = " + Text(answer.objective_value);
            break;
        case KELVANI_UNLIMITED:
            outcome = "Unlimited: c.x falls without bound";
            if (scene.witness) {
                outcome += " along y = " + List({scene.witness->x, scene.witness->y, scene.witness->z});
                // List wrote three numbers, so a plane's text is cut at its last comma and closed
                // again: (0.6, 0.8, 0) becomes (0.6, 0.8).
                if (d == 2) outcome = outcome.substr(0, outcome.rfind(", ")) + ")";
            }
            break;
        // KELVANI_ERROR has already thrown above, so it does not reach this text.
        default: outcome = "No solution: the origin lies in the region"; break;
    }
    scene.legend = {outcome,
                    "c = " + List(problem.objective) + ", b = " + Text(problem.rhs) + ", kind " + problem.region_kind +
                        ", \u03b1 = " + Text(problem.region_param) + ", n = " + std::to_string(problem.cloud.size()),
                    region_line};
    return scene;
}

}  // namespace kelvani::host
