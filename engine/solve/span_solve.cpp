// The cases of the solve in the span: as given, on the linear span, on an affine hull that misses the
// origin, and with a part of c outside the span; each answer is brought back into the data's scaled
// coordinates and certified there on the data's own oracle.

#include "engine/solve/span_solve.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/certificates/rounding_bound.h"
#include "engine/certificates/simplex_depth.h"
#include "engine/common/number_text.h"
#include "engine/solve/combination_polish.h"
#include "engine/solve/span_presolve.h"
#include "engine/solve/span_region.h"
#include "geometry/dot.h"

namespace kelvani {
namespace {

// The master problem's own resolution (its reduced costs and pivots are zero below about 1e-12): no
// zero of the column generation below this is asked for.
constexpr double kMasterResolution = 1e-13;
// An origin found inside the region by this many times the column generation's zero (relative to the
// radius) is taken as found.
constexpr double kDeepInside = 4.0;

std::vector<double> Times(std::vector<double> v, double factor) {
    for (double& x : v) x *= factor;
    return v;
}

std::vector<double> Plus(std::vector<double> v, const std::vector<double>& w, double factor) {
    for (std::size_t i = 0; i < v.size(); ++i) v[i] += factor * w[i];
    return v;
}

// The answer of one solve at the column generation's zero, in the data's coordinates, with what its
// vertices may miss the region's own by beyond the oracle's rounding, and, for an answer found in the
// coordinates of the data's span, the certificate of the question it rests on there.
struct Attempt {
    ExactAnswer answer;
    double vertex_allowance = 0.0;
    std::optional<Certificate> in_span;
};

// An answer on a span region and its certificate there, where the problem is as well conditioned as
// the cloud spreads alike; where it misses, its combination polished.
struct SpanSolved {
    ExactAnswer answer;
    Certificate certificate;
};

SpanSolved SolveOnSpan(SpanRegion& region, const std::vector<double>& c, double b, SolveLimits& limits, double zero) {
    SpanSolved solved{SolveExactly(region.oracle(), c, b, limits, zero), {}};
    const double allowance = region.coordinate_rounding();
    solved.certificate = Certify(region.oracle(), c, b, solved.answer, allowance);
    if (!solved.certificate) {
        PolishCombination(solved.answer, c);
        solved.certificate = Certify(region.oracle(), c, b, solved.answer, allowance);
    }
    return solved;
}

// What the points of a span's flat at the coordinates of the data's vertices may miss those vertices by:
// the data's distance from the flat, and the rounding of the coordinates there and back.
double FlatAllowance(const SpanRegion& region, double radius) {
    return region.distance_from_flat() + region.RoundTrip(radius);
}

// The vertices of the span region's answer in the data's coordinates: the points of the flat at their
// coordinates, claimed first (with d in the millions each is as large as a data point's column).
std::vector<std::vector<double>> VerticesInData(const ExactAnswer& span, const SpanRegion& region,
                                                SolveLimits& limits) {
    limits.Claim(BytesOf(span.vertices.size(), static_cast<std::size_t>(region.coordinates().d) * sizeof(double)),
                 "the region vertices of the answer");
    std::vector<std::vector<double>> vertices;
    for (const std::vector<double>& vertex : span.vertices) vertices.push_back(region.PointAt(vertex.data()));
    return vertices;
}

// The span region's answer in the data's coordinates: multipliers (x, a direction, a hyperplane's
// normal) through P, vertices as the points of the flat at their coordinates.
ExactAnswer InData(const ExactAnswer& span, const SpanRegion& region, SolveLimits& limits) {
    const SpanCoordinates& coordinates = region.coordinates();
    ExactAnswer answer;
    answer.status = span.status;
    answer.t = span.t;
    answer.term = span.term;
    answer.weights = span.weights;
    if (!span.x.empty()) answer.x = coordinates.Multiplier(span.x.data());
    if (!span.hyperplane.empty()) answer.hyperplane = coordinates.Multiplier(span.hyperplane.data());
    if (!span.direction.empty()) answer.direction = coordinates.Multiplier(span.direction.data());
    answer.vertices = VerticesInData(span, region, limits);
    return answer;
}

// x scaled onto the region's own support, so that min over D of a . x = b (as the column generation
// leaves its optimum).
void OntoSupport(SupportOracle& oracle, double b, std::vector<double>& x) {
    std::vector<double> vertex(x.size());
    const double lowest = oracle.Lowest(x.data(), vertex.data());
    if (lowest * b > 0.0) {
        for (double& entry : x) entry *= b / lowest;
    }
}

// The part of c outside the span is zero within the span's own rounding (its angle to the data) and
// that of the d-term inner products that find it.
bool OutsideSpan(const std::vector<double>& outside, const std::vector<double>& c, const CloudSpan& span,
                 double radius) {
    return Length(outside) > (span.flat_spread / radius + 2.0 * Gamma(span.d + 1.0)) * Length(c);
}

// c has a part c_out outside the cloud's span: x moves along y = -c_out without changing a . x. For
// b <= 0, x = 0 is feasible, so the problem is unlimited along y; for b > 0 it is when some x is
// feasible, which `witness` (a w with min over D of a . w > 0, or none when the origin lies in D)
// decides: then y + s w, with s small enough that c . (y + s w) < 0 still, keeps D on its positive side.
ExactAnswer AlongTheOutside(const std::vector<double>& c, const std::vector<double>& outside,
                            const std::vector<double>& witness) {
    ExactAnswer answer;
    answer.status = kUnlimited;
    answer.direction = Times(outside, -1.0);
    if (witness.empty()) return answer;
    const double along = Dot(c, witness);
    const double descent = Dot(outside, outside);
    const double s = along > 0.0 ? 0.5 * descent / along : std::sqrt(descent) / Length(witness);
    answer.direction = Plus(answer.direction, witness, s);
    return answer;
}

// A w with min over D of a . w > 0 from an answer of b > 0 on the span region (an optimum x, or an
// unlimited direction), in the data's coordinates; empty when the origin lies in D.
std::vector<double> SeparatingWitness(const ExactAnswer& answer, const SpanRegion& region) {
    if (answer.status == kOptimal) return region.coordinates().Multiplier(answer.x.data());
    if (answer.status == kUnlimited) return region.coordinates().Multiplier(answer.direction.data());
    return {};
}

// The cloud's linear span passes through its affine hull: the problem in L's coordinates.
Attempt OnLinearSpan(SupportOracle& oracle, const CloudSpan& span, const std::vector<double>& c, double b,
                     SolveLimits& limits, double zero) {
    const std::vector<double> outside = span.OutsideLinearSpan(c.data());
    const bool outside_span = OutsideSpan(outside, c, span, oracle.radius());
    if (outside_span && b <= 0.0) return {AlongTheOutside(c, outside, {}), span.distance_bound, std::nullopt};
    SpanRegion region(oracle, span.coordinates, {}, limits);
    const double allowance = FlatAllowance(region, oracle.radius());
    std::vector<double> c_span = span.coordinates.OfDirection(c.data());
    if (!outside_span) {
        SpanSolved solved = SolveOnSpan(region, c_span, b, limits, zero);
        return {InData(solved.answer, region, limits), allowance, std::move(solved.certificate)};
    }
    // Whether the origin lies in D: asked along c's part in the span, or along the first axis when c has
    // none.
    if (Length(c_span) == 0.0) {
        c_span.assign(c_span.size(), 0.0);
        c_span[0] = 1.0;
    }
    SpanSolved inside = SolveOnSpan(region, c_span, 1.0, limits, zero);
    if (inside.answer.status == kNoSolution) {
        return {InData(inside.answer, region, limits), allowance, std::move(inside.certificate)};
    }
    return {AlongTheOutside(c, outside, SeparatingWitness(inside.answer, region)), span.distance_bound,
            std::move(inside.certificate)};
}

// The affine hull misses the origin by rho along e: t0 c, where the ray meets the hull, lies in D or
// not (see span_solve.h).
Attempt OnAffineHull(SupportOracle& oracle, const CloudSpan& span, const std::vector<double>& c, double b,
                     SolveLimits& limits, double zero) {
    const std::vector<double>& e = span.offset_direction;
    const double rho = span.offset;
    const double radius = oracle.radius();
    {
        const std::vector<double> outside = span.OutsideLinearSpan(c.data());
        if (OutsideSpan(outside, c, span, radius)) {
            // e . a = rho > 0 on D: the origin lies outside D, and e witnesses it.
            return {AlongTheOutside(c, outside, b > 0.0 ? e : std::vector<double>{}), span.distance_bound, std::nullopt};
        }
    }
    const double c_e = Dot(c, e);
    const double c_length = Length(c);
    Attempt attempt;
    ExactAnswer& answer = attempt.answer;
    // The ray meets the hull beyond the ball of radius R that holds D, or never (e . c <= 0): it misses
    // D. y = e - s c / |c| with s = rho / (2 R) keeps a . y >= rho / 2 on D, and c . y = e . c - s |c| < 0.
    if (2.0 * radius * c_e <= rho * c_length) {
        answer.status = kUnlimited;
        answer.direction = c_e < 0.0 ? e : Plus(e, c, -rho / (2.0 * radius * c_length));
        return attempt;
    }
    const double t0 = rho / c_e;
    // t0 c lies in D (asked below): x = (b / rho) e has a . x = b on D and c . x = b / t0; for b = 0,
    // x = 0. The hyperplane e . a - rho = 0 holds D and the meeting point. Formed before the vertices,
    // so that its oracle call does not meet them in memory.
    const auto take_optimum = [&] {
        answer.status = kOptimal;
        answer.t = t0;
        // The hyperplane is what gives the facet of an optimum of b = 0 (every other has x).
        if (b == 0.0) answer.hyperplane = e;
        answer.term = -rho;
        answer.x = b == 0.0 ? std::vector<double>(c.size(), 0.0) : Times(e, b / rho);
        if (b != 0.0) OntoSupport(oracle, b, answer.x);
    };
    const SpanCoordinates& hull = span.coordinates;
    if (hull.k == 0) {
        // D is one point, the centre, and t0 c is it (c lies along e).
        take_optimum();
        limits.Claim(BytesOf(c.size(), sizeof(double)), "the region vertices of the answer");
        std::vector<double> vertex(c.size());
        oracle.Lowest(c.data(), vertex.data());
        answer.vertices.push_back(std::move(vertex));
        answer.weights.push_back(1.0);
        return attempt;
    }
    // Whether the meeting point q lies in D: whether the origin lies in the region of the points' hull
    // coordinates less q, asked with b = 1 along the way from q to the centre.
    SpanRegion region(oracle, hull, hull.Coordinates(Times(c, t0).data()), limits);
    std::vector<double> towards_centre = Times(region.shift(), -1.0);
    if (Length(towards_centre) == 0.0) towards_centre[0] = 1.0;
    SpanSolved around = SolveOnSpan(region, towards_centre, 1.0, limits, zero);
    attempt.in_span = std::move(around.certificate);
    if (around.answer.status != kNoSolution) {
        // w separates q from the points' coordinates by m: y = P w - beta e has a . y = (z - q) . w on D
        // and c . y = 0; tilted by -m / (2 rho) e, c . y < 0 and a . y >= m / 2.
        const ExactAnswer& separated = around.answer;
        const std::vector<double> w = separated.status == kOptimal ? separated.x : separated.direction;
        std::vector<double> z_vertex(w.size());
        const double margin = separated.status == kOptimal ? 1.0 : region.oracle().Lowest(w.data(), z_vertex.data());
        const std::vector<double> along = hull.Multiplier(w.data());
        const double beta = (Dot(hull.origin, along) + Dot(region.shift(), w)) / rho;
        answer.status = kUnlimited;
        answer.direction = Plus(along, e, -beta - margin / (2.0 * rho));
        return attempt;
    }
    take_optimum();
    answer.vertices = VerticesInData(around.answer, region, limits);
    answer.weights = around.answer.weights;
    attempt.vertex_allowance = FlatAllowance(region, radius);
    return attempt;
}

// The zero of the column generation at the rounding of the data: the oracle's vertex sums and the
// master's arithmetic, relative to the radius.
double RoundingZero(std::size_t n, int d) {
    return std::max(4.0 * (Gamma(static_cast<double>(n) + 1.0) + Gamma(d + 1.0)), kMasterResolution);
}

// The certificate of an attempt on the data (where it fails, again with its combination polished),
// joined to the one in the span's coordinates that it rests on.
Certificate Checked(SupportOracle& oracle, const std::vector<double>& c, double b, Attempt& attempt) {
    const CheckOf check = attempt.in_span ? CheckOf::kConsistency : CheckOf::kProof;
    Certificate on_data = Certify(oracle, c, b, attempt.answer, attempt.vertex_allowance, check);
    if (!on_data) {
        PolishCombination(attempt.answer, c);
        on_data = Certify(oracle, c, b, attempt.answer, attempt.vertex_allowance, check);
    }
    if (!attempt.in_span) return on_data;
    const Certificate& in_span = *attempt.in_span;
    return Certificate{on_data.holds && in_span.holds,
                       "in the coordinates of the data's span, " + in_span.what + "; on the data, " + on_data.what,
                       std::max(on_data.shortfall, in_span.shortfall)};
}

// Solves at the default zero, and again at the rounding's where the answer does not certify (the
// origin or the ray within the default of the region's boundary); an answer that still does not
// certify by less than the default zero is not decided by the data in double precision.
//
// An origin found in the region is asked again with no zero at all: the column generation then stops
// only where its hull holds the origin, or where the ray's entry is proved beyond it, so that an origin
// outside the region by less than the zero is not taken for one inside. Where that answer differs and
// does not certify either, the data do not decide.
CertifiedAnswer Decided(SupportOracle& oracle, const std::vector<double>& c, double b,
                        const std::function<Attempt(double)>& solve) {
    Attempt second;
    Certificate again;
    {
        Attempt first = solve(kColumnGenerationZero);
        Certificate certificate = Checked(oracle, c, b, first);
        if (certificate && first.answer.status != kNoSolution) return {std::move(first.answer), std::move(certificate)};
        // An origin deep inside the simplex of the certifying vertices, by more than the zero, lies in
        // the region by more than the zero: asking again could not move it out.
        if (certificate && !first.in_span &&
            OriginDepthInSimplex(first.answer.vertices, first.answer.weights) > kDeepInside * kColumnGenerationZero * oracle.radius()) {
            return {std::move(first.answer), std::move(certificate)};
        }
        // The first answer is kept only where the second is to confirm it.
        if (!certificate) first = Attempt{};
        second = solve(certificate ? 0.0 : RoundingZero(static_cast<std::size_t>(oracle.size()), oracle.dimension()));
        again = Checked(oracle, c, b, second);
        if (certificate && (again || second.answer.status == kNoSolution)) {
            return again && second.answer.status != kNoSolution ? CertifiedAnswer{std::move(second.answer), std::move(again)}
                                                                 : CertifiedAnswer{std::move(first.answer), std::move(certificate)};
        }
    }
    if (again || again.shortfall > kColumnGenerationZero) return {std::move(second.answer), std::move(again)};
    ExactAnswer undecided;
    undecided.status = kUndecided;
    const std::string near = b > 0.0 ? "the origin lies" : "the ray along c passes";
    Certificate why{true,
                    "cannot be decided in double precision: " + near + " within " +
                        SignificantText(again.shortfall, 3) + " times the cloud's radius of the region's boundary (" +
                        StatusName(second.answer.status) + " does not certify: " + again.what + ")",
                    again.shortfall};
    return {std::move(undecided), std::move(why)};
}

}  // namespace

CertifiedAnswer SolveInSpan(SupportOracle& oracle, const std::vector<double>& c, double b, SolveLimits& limits) {
    const auto as_given = [&](double zero) { return Attempt{SolveExactly(oracle, c, b, limits, zero), 0.0, std::nullopt}; };
    if (!(oracle.radius() > 0.0)) return Decided(oracle, c, b, as_given);
    const auto found = [&] {
        return FindSpan(oracle.dimension(), oracle.point(0), static_cast<std::size_t>(oracle.size()), oracle.scales(),
                        oracle.radius(), limits);
    };
    std::optional<CloudSpan> span = found();
    if (span->well_spread) return Decided(oracle, c, b, as_given);
    // Each attempt releases the span before its answer is certified, and a second attempt finds it
    // again: with more dimensions than points its vectors are as long as the data's columns, and the
    // certificate's oracle call and the answer's vertices need that room.
    const bool on_affine_hull = span->on_affine_hull();
    return Decided(oracle, c, b, [&](double zero) {
        if (!span) span = found();
        Attempt attempt = on_affine_hull ? OnAffineHull(oracle, *span, c, b, limits, zero)
                                         : OnLinearSpan(oracle, *span, c, b, limits, zero);
        span.reset();
        return attempt;
    });
}

}  // namespace kelvani
