// The walk method's engine: built from the problem's single-precision numbers scaled into range, walked
// along the objective ray, its answer and recorded facets scaled back into the given problem's units.

#include "engine/walk/walk_mode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <list>
#include <optional>
#include <utility>

#include "engine/common/solve_error.h"
#include "engine/region/range_exponent.h"
#include "engine/walk/engine_memory.h"
#include "engine/walk/facet_search.h"
#include "engine/walk/supporting_face.h"
#include "engine/walk/vertices3d.h"
#include "engine/walk/weighted_cloud.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani {
namespace {

// Points whose projections on the optimum's normal lie within this fraction of the cloud's radius
// form one block of its face.
constexpr double kFaceTieTolerance = 1e-6;

// The powers of two the walk's engine takes c, the data and b times.
struct WalkScale {
    int objective = 0;
    int data = 0;
    int rhs = 0;
};

float LargestMagnitude(const std::vector<float>& values) {
    float largest = 0.0f;
    for (const float v : values) largest = std::max(largest, std::fabs(v));
    return largest;
}

WalkScale ScaleOf(const WalkProblem& problem) {
    const std::size_t count = static_cast<std::size_t>(problem.point_count) * static_cast<std::size_t>(problem.dimension);
    double largest = 0.0;
    for (std::size_t at = 0; at < count; ++at) largest = std::max(largest, std::fabs(problem.points[at]));
    return WalkScale{RangeExponent(LargestMagnitude(problem.objective)), RangeExponent(largest),
                     RangeExponent(std::fabs(problem.rhs))};
}

// The engine on the data times 2^data, claimed from the limits before it is built.
ProcessAg BuildEngine(const WalkProblem& problem, int data_exponent, SolveLimits& limits) {
    const auto d = static_cast<std::size_t>(problem.dimension);
    limits.Claim(EngineBytes(static_cast<std::size_t>(problem.point_count), d), "the walk's engine");
    limits.Poll();
    std::vector<Point> points(static_cast<std::size_t>(problem.point_count), Point(problem.dimension));
    for (std::size_t j = 0; j < points.size(); ++j) {
        for (std::size_t i = 0; i < d; ++i) {
            points[j].coordinates[i] = static_cast<float>(std::ldexp(problem.points[j * d + i], data_exponent));
        }
    }
    try {
        return ProcessAg(problem.region_kind, problem.alpha, problem.dimension, problem.point_count, std::move(points),
                         problem.weights);
    } catch (const Error& failure) {
        throw SolveError(failure.what());
    }
}

// x = -(b / h) u from the walk's facet, in the walk's arithmetic: q = b / h once, then x_i = (-u_i) q.
std::vector<float> DecisionFromFacet(const Facet& facet, float rhs) {
    const float q = rhs / facet.member_h;
    std::vector<float> x(facet.normal.coordinates.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = (-facet.normal.coordinates[i]) * q;
    return x;
}

// The facets of the engine's region (data times 2^data_exponent) as facets of the given data's region,
// their corners given first when asked and d = 3.
std::vector<FacetRecord> Records(const ProcessAg& engine, std::list<Facet>& facets, bool with_corners,
                                 int data_exponent) {
    if (with_corners && engine.dimension == 3) AddCorners3d(engine, facets);
    std::vector<FacetRecord> records;
    records.reserve(facets.size());
    for (const Facet& facet : facets) {
        FacetRecord record;
        record.normal.assign(facet.normal.coordinates.begin(), facet.normal.coordinates.end());
        record.h = std::ldexp(static_cast<double>(facet.member_h), -data_exponent);
        for (const ExtremePoint& corner : facet.vertices) {
            for (const float v : corner.coordinates) record.corners.push_back(std::ldexp(static_cast<double>(v), -data_exponent));
        }
        records.push_back(std::move(record));
    }
    return records;
}

// Keeps each facet handed to it, claimed from the limits first.
FacetObserver Recorder(std::list<Facet>& kept, SolveLimits& limits) {
    return [&kept, &limits](const Facet& facet) {
        limits.Claim(sizeof(Facet) + BytesOf(facet.permutation.size(), sizeof(int)), "a facet the solve records");
        kept.push_back(facet);
    };
}

}  // namespace

WalkAnswer RunWalk(const WalkProblem& problem, const WalkOptions& options, SolveLimits& limits) {
    const int d = problem.dimension;
    const WalkScale scale = ScaleOf(problem);
    // The solve's values c' . x' are 2^(data - rhs - objective) times smaller than the given problem's.
    limits.SetValueFactor(std::ldexp(1.0, scale.data - scale.rhs - scale.objective));
    ProcessAg engine = BuildEngine(problem, scale.data, limits);

    Point target(d);
    for (std::size_t i = 0; i < target.coordinates.size(); ++i) {
        target.coordinates[i] = static_cast<float>(std::ldexp(problem.objective[i], scale.objective));
    }
    const float rhs = static_cast<float>(std::ldexp(problem.rhs, scale.rhs));

    std::list<Facet> kept;
    WalkSettings settings;
    settings.limits = &limits;
    if (options.sorted) {
        settings.progress.sorted = [&options](const Vector& direction) { options.sorted(direction.coordinates); };
    }
    settings.progress.start_facet_reached = options.start_facet_reached;
    if (options.keep_facets) settings.record = Recorder(kept, limits);

    WalkResult walk;
    try {
        walk = RunFacetSearch(engine, Point(d), target, settings, {});
    } catch (const Error& failure) {
        throw SolveError(failure.what());
    }

    WalkAnswer answer;
    answer.status = walk.status;
    answer.passes = walk.passes;
    if (walk.status == kOptimal) {
        // For b = 0 the optimum is x = 0, written as such rather than as -(0 / h) u's signed zeros.
        const std::vector<float> x = rhs == 0.0f ? std::vector<float>(static_cast<std::size_t>(d), 0.0f)
                                                 : DecisionFromFacet(walk.facet, rhs);
        // Solved on the engine's data 2^data a with 2^rhs b: x = 2^(data - rhs) times its optimum, and the
        // facet's term 2^-data times its.
        answer.x = UnscaledOptimum(std::vector<double>(x.begin(), x.end()), scale.data - scale.rhs);
        answer.normal.assign(walk.facet.normal.coordinates.begin(), walk.facet.normal.coordinates.end());
        answer.h = std::ldexp(static_cast<double>(walk.facet.member_h), -scale.data);
    }
    if (options.keep_facets) answer.facets = Records(engine, kept, options.keep_corners, scale.data);
    limits.Claim(BytesOf(engine.data.size(), static_cast<std::size_t>(d) * sizeof(double)), "the walked copy of the data points");
    answer.walked_points.reserve(engine.data.size() * static_cast<std::size_t>(d));
    for (const Point& p : engine.data) {
        for (const float v : p.coordinates) answer.walked_points.push_back(std::ldexp(static_cast<double>(v), -scale.data));
    }
    if (!problem.weights.empty()) answer.engine_weights.assign(engine.weights.begin(), engine.weights.end());
    return answer;
}

FacetRecord FaceOnEngine(const WalkProblem& problem, const std::vector<double>& normal, double h, bool with_corners,
                         SolveLimits& limits) {
    const int data_exponent = ScaleOf(problem).data;
    const ProcessAg engine = BuildEngine(problem, data_exponent, limits);
    std::vector<float> u(normal.begin(), normal.end());
    Facet face = SupportingFace(WeightedCloud(engine), u, kFaceTieTolerance);
    face.normal.coordinates = std::move(u);
    face.member_h = static_cast<float>(std::ldexp(h, data_exponent));

    std::list<Facet> kept;
    Recorder(kept, limits)(face);
    return Records(engine, kept, with_corners, data_exponent).front();
}

}  // namespace kelvani
