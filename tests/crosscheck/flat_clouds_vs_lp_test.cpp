// Flat and nearly flat clouds, solved by the in-memory entry's default (exact) method and judged by the
// independent LP solver in both its formulations: points on a hyperplane through the origin or beside
// it, on a line or a plane in up to 10 dimensions, shares that sum to one, a column that is the sum of
// two others, one point repeated, fewer points than dimensions; each exactly flat or with noise from
// 1e-12 to 1e-3 of the radius; every kind, b > 0, b = 0 and b < 0, rays that hit, miss and leave
// the span. The judge works in the data's own span (SolveInDataSpan), so that it sees a thin cloud's
// thickness. Where its two formulations agree the solve must agree with them; where they do not, the
// judge cannot tell the outcome and the solve may also say that it cannot.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/kelvani.h"
#include "support/lp_oracle.h"
#include "support/memory_problem.h"
#include "support/reference_weights.h"

namespace {

using kelvani::testing::MemoryTestProblem;
using kelvani::testsupport::LpAnswer;
using kelvani::testsupport::LpProblem;
using kelvani::testsupport::KelvaniStatusOf;
using kelvani::testsupport::LpStatus;

enum class Shape { kHyperplaneThroughOrigin, kHyperplaneBeside, kLine, kPlane, kShares, kSumColumn, kRepeated, kFewPoints };

const char* Name(Shape shape) {
    switch (shape) {
        case Shape::kHyperplaneThroughOrigin: return "hyperplane through the origin";
        case Shape::kHyperplaneBeside: return "hyperplane beside the origin";
        case Shape::kLine: return "line";
        case Shape::kPlane: return "plane";
        case Shape::kShares: return "shares summing to one";
        case Shape::kSumColumn: return "a column the sum of two";
        case Shape::kRepeated: return "one point repeated";
        case Shape::kFewPoints: return "fewer points than dimensions";
    }
    return "?";
}

constexpr Shape kShapes[] = {Shape::kHyperplaneThroughOrigin, Shape::kHyperplaneBeside, Shape::kLine, Shape::kPlane,
                             Shape::kShares, Shape::kSumColumn, Shape::kRepeated, Shape::kFewPoints};
constexpr double kNoises[] = {0.0, 1e-12, 1e-9, 1e-6, 1e-3};
// Alphas a float holds exactly, so that the judge's single-precision choices are the solve's.
struct Kind {
    const char* name;
    double alpha;
};
constexpr Kind kKinds[] = {{"zonoid", 0.25}, {"ECH", 0.25}, {"ECH*", 0.5}, {"geometrical", 0.75}, {"manual", 0.5}};
constexpr double kRhs[] = {1.0, 1.0, 0.0, -1.0};
// The same optimal value: the judge's tolerance, and the rounding of c . x for the reported x.
constexpr double kValueTolerance = 1e-6;

// Raw 64-bit draws only, so that the problems are the same everywhere.
class Draws {
public:
    explicit Draws(std::uint64_t seed) : bits_(seed) {}
    double Uniform(double low, double high) { return low + (high - low) * static_cast<double>(bits_() >> 11) * 0x1p-53; }
    int Integer(int low, int high) { return low + static_cast<int>(bits_() % static_cast<std::uint64_t>(high - low + 1)); }
    // Sum of three uniforms, centred: a bell of spread about 1.
    double Bell() { return Uniform(-1, 1) + Uniform(-1, 1) + Uniform(-1, 1); }
    double Exponential() { return -std::log(1.0 - Uniform(0, 1)); }

private:
    std::mt19937_64 bits_;
};

struct FlatCase {
    int index = 0;
    Shape shape = Shape::kPlane;
    double noise = 0.0;
    MemoryTestProblem problem;

    std::string Describe() const {
        std::ostringstream text;
        text << "#" << index << " " << Name(shape) << " d=" << problem.objective.size() << " n=" << problem.point_count()
             << " " << problem.kind << " alpha=" << problem.alpha << " b=" << problem.rhs << " noise=" << noise;
        return text.str();
    }
};

std::vector<double> Random(Draws& draws, int d) {
    std::vector<double> v(static_cast<std::size_t>(d));
    for (double& x : v) x = draws.Bell();
    return v;
}

// n points of d coordinates in the shape, as rows.
std::vector<std::vector<double>> Cloud(Draws& draws, Shape shape, int d, int n) {
    std::vector<std::vector<double>> points;
    // Points base + sum_s t_s e_s on a flat of `spanned` dimensions.
    const auto on_flat = [&](int spanned, const std::vector<double>& base) {
        std::vector<std::vector<double>> basis;
        for (int s = 0; s < spanned; ++s) basis.push_back(Random(draws, d));
        for (int j = 0; j < n; ++j) {
            std::vector<double> p = base;
            for (const std::vector<double>& e : basis) {
                const double t = draws.Bell();
                for (int i = 0; i < d; ++i) p[static_cast<std::size_t>(i)] += t * e[static_cast<std::size_t>(i)];
            }
            points.push_back(p);
        }
    };
    switch (shape) {
        case Shape::kHyperplaneThroughOrigin: on_flat(d - 1, std::vector<double>(static_cast<std::size_t>(d), 0.0)); break;
        case Shape::kHyperplaneBeside: on_flat(d - 1, Random(draws, d)); break;
        case Shape::kLine: on_flat(1, Random(draws, d)); break;
        case Shape::kPlane: on_flat(2, Random(draws, d)); break;
        case Shape::kFewPoints: on_flat(std::min(d - 1, n), Random(draws, d)); break;
        case Shape::kShares:
            for (int j = 0; j < n; ++j) {
                std::vector<double> p(static_cast<std::size_t>(d));
                double total = 0.0;
                for (double& x : p) total += x = draws.Exponential();
                for (double& x : p) x /= total;
                points.push_back(p);
            }
            break;
        case Shape::kSumColumn:
            for (int j = 0; j < n; ++j) {
                std::vector<double> p = Random(draws, d);
                for (double& x : p) x += 1.0;
                p[0] = p[1] + p[2];
                points.push_back(p);
            }
            break;
        case Shape::kRepeated: points.assign(static_cast<std::size_t>(n), Random(draws, d)); break;
    }
    return points;
}

FlatCase MakeCase(int index) {
    Draws draws(0x5eed0000u + static_cast<std::uint64_t>(index));
    FlatCase flat;
    flat.index = index;
    flat.shape = kShapes[index % std::size(kShapes)];
    flat.noise = kNoises[(index / std::size(kShapes)) % std::size(kNoises)];
    const Kind kind = kKinds[draws.Integer(0, static_cast<int>(std::size(kKinds)) - 1)];
    const int d = flat.shape == Shape::kShares ? draws.Integer(3, 10) : draws.Integer(3, 8);
    const int n = flat.shape == Shape::kFewPoints ? draws.Integer(2, d) : draws.Integer(30, 160);
    std::vector<std::vector<double>> points = Cloud(draws, flat.shape, d, n);
    double radius = 0.0;
    for (const auto& p : points) {
        double squares = 0.0;
        for (const double x : p) squares += x * x;
        radius = std::max(radius, std::sqrt(squares));
    }
    for (auto& p : points) {
        for (double& x : p) x += flat.noise * radius * draws.Uniform(-1, 1);
    }

    // c towards a point between the centre and a data point (the ray meets the region or passes near
    // it), along a random direction, or with a part outside the span.
    std::vector<double> centre(static_cast<std::size_t>(d), 0.0);
    for (const auto& p : points) {
        for (int i = 0; i < d; ++i) centre[static_cast<std::size_t>(i)] += p[static_cast<std::size_t>(i)] / n;
    }
    const std::vector<double>& some = points[static_cast<std::size_t>(draws.Integer(0, n - 1))];
    std::vector<double> c(static_cast<std::size_t>(d));
    const int aim = draws.Integer(0, 3);
    const double lean = draws.Uniform(0, 1.5);
    for (int i = 0; i < d; ++i) {
        const auto k = static_cast<std::size_t>(i);
        c[k] = aim == 3 ? draws.Bell() : centre[k] + lean * (some[k] - centre[k]);
    }
    if (aim == 2) {
        const std::vector<double> off = Random(draws, d);
        for (int i = 0; i < d; ++i) c[static_cast<std::size_t>(i)] += 0.01 * off[static_cast<std::size_t>(i)];
    }

    flat.problem.objective = c;
    flat.problem.rhs = kRhs[draws.Integer(0, static_cast<int>(std::size(kRhs)) - 1)];
    flat.problem.kind = kind.name;
    flat.problem.alpha = kind.alpha;
    for (const auto& p : points) flat.problem.points.insert(flat.problem.points.end(), p.begin(), p.end());
    return flat;
}

LpProblem JudgesProblem(const FlatCase& flat) {
    const MemoryTestProblem& problem = flat.problem;
    const auto d = problem.objective.size();
    LpProblem lp;
    lp.dimension = static_cast<int>(d);
    lp.objective = problem.objective;
    lp.rhs = problem.rhs;
    for (int j = 0; j < problem.point_count(); ++j) {
        lp.points.emplace_back(problem.points.begin() + static_cast<std::ptrdiff_t>(j * d),
                               problem.points.begin() + static_cast<std::ptrdiff_t>((j + 1) * d));
    }
    lp.weights = kelvani::testsupport::ReferenceWeights(problem.kind, static_cast<float>(problem.alpha), problem.point_count());
    return lp;
}

double Radius(const LpProblem& lp) {
    double radius = 0.0;
    for (const std::vector<double>& p : lp.points) {
        double squares = 0.0;
        for (const double x : p) squares += x * x;
        radius = std::max(radius, std::sqrt(squares));
    }
    return radius;
}

const char* StatusText(int status) {
    switch (status) {
        case KELVANI_OPTIMAL: return "optimal";
        case KELVANI_UNLIMITED: return "unlimited";
        case KELVANI_NO_SOLUTION: return "no solution";
    }
    return "error";
}

bool SameAnswer(int status, double value, double rounding, const LpAnswer& judged) {
    if (status != KelvaniStatusOf(judged.status)) return false;
    if (status != KELVANI_OPTIMAL) return true;
    return std::fabs(value - judged.value) <= kValueTolerance * std::max({std::fabs(value), std::fabs(judged.value), 1e-9}) + rounding;
}

constexpr int kCases = 320;
constexpr int kShards = 4;

class FlatCloudsVersusLp : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(FlatCloudsVersusLp, DecidedWhereTheJudgeDecides) {
    std::vector<std::string> wrong;
    std::vector<std::string> errors;
    std::map<std::string, int> outcomes;
    int unsure = 0;
    for (int index = GetParam(); index < kCases; index += kShards) {
        const FlatCase flat = MakeCase(index);
        const LpProblem lp = JudgesProblem(flat);
        // Both formulations in the data's own span, where a thin cloud is as wide as it is long.
        LpAnswer cone;
        LpAnswer ray;
        bool judged = true;
        try {
            cone = kelvani::testsupport::SolveInDataSpan(lp, kelvani::testsupport::SolveByColumnGeneration);
            ray = kelvani::testsupport::SolveInDataSpan(lp, kelvani::testsupport::SolveByRay);
            judged = SameAnswer(KelvaniStatusOf(cone.status), cone.value, 0.0, ray);
        } catch (const std::runtime_error&) {
            judged = false;  // the judge's simplex gave up: it cannot tell
        }

        const kelvani_problem view = flat.problem.View();
        kelvani_result result;
        const int status = kelvani_solve(&view, nullptr, &result);
        // The optimal value's own condition: rounding the data by (n + d) u moves it by about that times
        // R |x| |c . x| / |b| (the dual weights sum to c . x / b), which on a thin cloud, whose optimum
        // is long, is far more than the judge's 1e-6.
        double value = 0.0;
        double x_length = 0.0;
        for (int i = 0; status == KELVANI_OPTIMAL && i < result.dimension; ++i) {
            value += flat.problem.objective[static_cast<std::size_t>(i)] * result.x[i];
            x_length += result.x[i] * result.x[i];
        }
        const double roundings = (flat.problem.point_count() + static_cast<double>(flat.problem.objective.size())) * 0x1p-53;
        const double rounding = flat.problem.rhs == 0.0 ? 0.0
                                                         : roundings * Radius(lp) * std::sqrt(x_length) * std::fabs(value) /
                                                               std::fabs(flat.problem.rhs);
        const std::string error = result.error;
        kelvani_result_free(&result);

        std::ostringstream line;
        line << flat.Describe() << ": " << StatusText(status);
        if (status == KELVANI_OPTIMAL) line << " c.x = " << value;
        if (status == KELVANI_ERROR) line << " (" << error << ")";
        line << "; judge: " << ToString(cone.status);
        if (cone.status == LpStatus::kOptimal) line << " " << cone.value;
        line << ", by the ray " << ToString(ray.status);
        if (ray.status == LpStatus::kOptimal) line << " " << ray.value;
        ++outcomes[StatusText(status)];
        if (!judged) {
            ++unsure;
            const bool either = SameAnswer(status, value, rounding, cone) || SameAnswer(status, value, rounding, ray);
            if (!either && status != KELVANI_ERROR) wrong.push_back(line.str());
            continue;
        }
        if (status == KELVANI_ERROR) {
            errors.push_back(line.str());
        } else if (!SameAnswer(status, value, rounding, cone)) {
            wrong.push_back(line.str());
        }
    }
    std::ostringstream summary;
    summary << "shard " << GetParam() << ":";
    for (const auto& [name, count] : outcomes) summary << " " << name << " " << count;
    summary << "; the judge unsure of " << unsure;
    std::cout << summary.str() << '\n';
    std::string listed;
    for (const std::string& line : errors) listed += "\n  " + line;
    EXPECT_TRUE(errors.empty()) << errors.size() << " errors:" << listed;
    listed.clear();
    for (const std::string& line : wrong) listed += "\n  " + line;
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong:" << listed;
}

INSTANTIATE_TEST_SUITE_P(Shards, FlatCloudsVersusLp, ::testing::Range(0, kShards));
