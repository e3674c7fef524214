// The exact method: the region's column scales, the objective and right-hand side exponents, the
// column generation, its certificate, and the answer carried back through the scales.

#include "engine/solve/exact_method.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/common/solve_error.h"
#include "engine/region/facets_around.h"
#include "engine/region/range_exponent.h"
#include "engine/solve/span_solve.h"
#include "geometry/dot.h"

namespace kelvani {
namespace {

double LargestMagnitude(const std::vector<double>& values) {
    double largest = 0.0;
    for (const double v : values) largest = std::max(largest, std::fabs(v));
    return largest;
}

// The data's range exponent, read off the column scales: each is 2^e for a column whose largest
// magnitude m has ilogb(m) = e - 1, so the largest magnitude of all has ilogb = ilogb(largest scale) - 1.
int DataExponent(const std::vector<double>& scales) {
    const double largest_scale = LargestMagnitude(scales);
    return RangeExponent(std::ldexp(1.0, std::ilogb(largest_scale) - 1));
}

// The vectors of d entries the exact method holds at once at most, beyond the answer's vertices and
// the span's basis (claimed where they are made): the column scales, the oracle's direction and a
// vertex it sums, the objective as solved, x and the facet's normal as solved and as handed over, and
// the ray point.
constexpr std::size_t kVectorsOfD = 8;

}  // namespace

ExactMethod::ExactMethod(int d, int n, const double* points, const std::string& kind, RegionAlpha alpha,
                         const std::vector<double>& weights, SolveLimits& limits)
    : region_([&] {
          // The weights in double precision, twice while they are cleaned and handed over.
          limits.Claim(BytesOf(static_cast<std::size_t>(n), 2 * sizeof(double)), "the region's weights");
          limits.Claim(BytesOf(static_cast<std::size_t>(d), kVectorsOfD * sizeof(double)), "the solve's vectors of d entries");
          return RegionOf(d, points, ExactRisingWeights(kind, alpha, n, weights), limits);
      }()) {}

void ExactMethod::Solve(const std::vector<double>& c, double b, SolveLimits& limits) {
    // The objective only sets the ray's direction: it is taken as 2^(objective - data) c, so that the
    // column scales meet it in the numbers of data brought near 1; b as 2^rhs b, near 1 too.
    const int data_exponent = DataExponent(region_.oracle.scales());
    const int objective_exponent = RangeExponent(LargestMagnitude(c));
    rhs_exponent_ = RangeExponent(std::fabs(b));
    c_ = region_.ScaledPoint(TimesPowerOfTwo(c, objective_exponent - data_exponent));
    b_ = std::ldexp(b, rhs_exponent_);
    // The solve's values c' . x' are 2^(data - rhs - objective) times smaller than the given problem's.
    limits.SetValueFactor(std::ldexp(1.0, data_exponent - rhs_exponent_ - objective_exponent));

    // The exact path: the span presolve, the solve in the span's coordinates, the answer mapped back
    // and certified in the data's (span_solve.h).
    CertifiedAnswer solved = SolveInSpan(region_.oracle, c_, b_, limits);
    solve_calls_ = region_.oracle.calls();
    answer_ = std::move(solved.answer);
    certificate_ = std::move(solved.certificate);
    if (!certificate_) throw SolveError("the solve's answer could not be certified: " + certificate_.what);
    // An outcome the data do not decide in double precision ends the solve with its reason.
    if (answer_.status == kUndecided) throw SolveError(certificate_.what);
    if (answer_.status != kOptimal) return;

    // x back in the data's units (x = x' / s), then times 2^-rhs; a zero entry is written as +0,
    // whatever the sign the arithmetic left it.
    x_ = UnscaledOptimum(region_.GivenMultiplier(answer_.x), -rhs_exponent_);
    for (double& entry : x_) entry += 0.0;
    // The facet the optimum lies on: u = -x / |x| and h = b / |x| when b != 0 (then u . a + h <= 0 on D
    // is a . x >= b), else the master's hyperplane Y . a + Y0 >= 0 made a unit outward normal.
    std::vector<double> u = region_.GivenMultiplier(answer_.hyperplane);
    double term = answer_.term;
    if (b_ != 0.0) {
        u = region_.GivenMultiplier(answer_.x);
        term = -b_;
    }
    const double length = Length(u);
    for (double& entry : u) entry = -entry / length;
    normal_ = std::move(u);
    h_ = -term / length;
}

std::vector<FacetRecord> ExactMethod::FacetsAround(const std::vector<double>& c, bool with_corners, SolveLimits& limits) {
    std::vector<FacetRecord> facets;
    try {
        facets = FacetsAroundOptimum(region_, c, normal_, h_, limits);
    } catch (const SolveError&) {
        // A face the search cannot read (its ties span every direction): the certified answer stands,
        // with its own facet alone.
        facets = {FacetRecord{normal_, h_, {}}};
    }
    if (!with_corners) {
        for (FacetRecord& facet : facets) facet.corners.clear();
    }
    return facets;
}

void ExactMethod::Into(Outcome& outcome) {
    outcome.status = answer_.status;
    outcome.certificate = certificate_.what;
    outcome.oracle_calls = solve_calls_;
    outcome.sample_calls = answer_.sample_calls;
    const std::vector<double>& scales = region_.oracle.scales();
    const std::size_t d = scales.size();
    // Points of the oracle's region are the data divided by the scales: a vertex v' is the data's s v',
    // and the ray point t c' is s t c'.
    if (answer_.status != kUnlimited) {
        outcome.ray_point.resize(d);
        for (std::size_t i = 0; i < d; ++i) outcome.ray_point[i] = answer_.t * c_[i] * scales[i];
        // The vertices are handed over and scaled in place: with d in the millions they are the solve's
        // largest arrays after the data.
        outcome.vertices = std::move(answer_.vertices);
        answer_.vertices.clear();
        for (std::vector<double>& vertex : outcome.vertices) {
            for (std::size_t i = 0; i < d; ++i) vertex[i] *= scales[i];
        }
        outcome.vertex_weights = answer_.weights;
    }
    if (answer_.status == kUnlimited) outcome.direction = region_.GivenMultiplier(answer_.direction);
    if (answer_.status != kOptimal) return;
    outcome.x = std::move(x_);
    outcome.normal = std::move(normal_);
    outcome.h = h_;
}

Certificate ExactMethod::Judge(const std::vector<double>& x) {
    return CertifyAgainst(region_.oracle, c_, b_, region_.ScaledMultiplier(TimesPowerOfTwo(x, rhs_exponent_)), answer_);
}

}  // namespace kelvani
