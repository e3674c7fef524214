// Hostile problem files through the exported entry: every one ends in a report, either the right
// answer of a well-posed problem or one "Error: ..." line that says what is wrong and where, with the
// return code that goes with it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/kelvani.h"
#include "kelvani/legacy/process_ag.h"
#include "support/lp_oracle.h"
#include "support/report_text.h"
#include "support/temp_folder.h"
#include "engine/engine_fixture.h"
#include "support/oracle_problem.h"

namespace {

namespace ts = kelvani::testsupport;
using kelvani::testing::ReportedSolution;
using kelvani::testing::TempFolder;

// A problem as numbers: written out as a problem file, and handed to the LP oracle.
struct Problem {
    std::vector<float> c;
    float b;
    std::string kind;
    float alpha;
    std::vector<std::vector<float>> points;

    // The problem file, every float written so that it reads back exactly.
    std::string Text(const std::string& line_end = "\n") const {
        std::string text = std::to_string(c.size()) + line_end + Numbers(c) + line_end + Number(b) + line_end + kind +
                           " " + Number(alpha) + line_end + std::to_string(points.size()) + line_end;
        for (const auto& p : points) text += Numbers(p) + line_end;
        return text;
    }

    Problem WithRegion(std::string word, float a) const {
        Problem p = *this;
        p.kind = std::move(word);
        p.alpha = a;
        return p;
    }
    Problem WithObjective(std::vector<float> objective) const {
        Problem p = *this;
        p.c = std::move(objective);
        return p;
    }
    // The data times `data_factor` and b times `rhs_factor`.
    Problem Scaled(float data_factor, float rhs_factor) const {
        Problem p = *this;
        for (auto& point : p.points) {
            for (float& v : point) v *= data_factor;
        }
        p.b *= rhs_factor;
        return p;
    }
    Problem WithPoints(std::vector<std::vector<float>> data) const {
        Problem p = *this;
        p.points = std::move(data);
        return p;
    }

    static std::string Number(float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
        return text;
    }
    static std::string Numbers(const std::vector<float>& values) {
        std::string text;
        for (const float v : values) text += (text.empty() ? "" : " ") + Number(v);
        return text;
    }
};

// examples/zonoid-2d.txt: the region is the hull of the pairwise midpoints (1, 1), (3, 0.5),
// (2.5, 2.5), (0.5, 3); the ray along c = (1, 2) enters it through the side 4 a1 + a2 = 5, so
// x = (4, 1) / 5 (examples/README.md).
const Problem kZonoid2d{{1, 2}, 1, "zonoid", 0.5f, {{2, 0}, {0, 2}, {4, 1}, {1, 4}}};
const std::vector<double> kZonoid2dX = {0.8, 0.2};
// The same cloud's convex hull, the region of the weights (0, 0, 0, 1): the ray enters through the
// edge a1 + a2 = 2 from (2, 0) to (0, 2), so x = (1/2, 1/2).
const std::vector<double> kHullX = {0.5, 0.5};
const Problem kSimplex3d{{1, 2, 3}, 1, "zonoid", 0.5f, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

enum class Expect {
    kError,   // one error line that contains `error`
    kByHand,  // the optimum `x`, worked out by hand
    kOracle,  // the outcome the LP oracle gives for `judged`
};

struct HostileFile {
    const char* name;
    std::string bytes;  // the problem file
    int code;
    Expect expect;
    // kError: a distinctive part of the error line; {path} stands for the problem file's path.
    std::string error;
    std::vector<double> x;  // kByHand
    std::optional<Problem> judged = std::nullopt;  // kOracle
    double tolerance = 1e-5;                       // relative, for the entries of x or c . x
    bool is_folder = false;                        // the problem file's path names a folder
};

void PrintTo(const HostileFile& c, std::ostream* os) { *os << c.name; }

HostileFile Rejected(const char* name, std::string bytes, std::string error) {
    return {name, std::move(bytes), KELVANI_PROBLEM_REJECTED, Expect::kError, std::move(error), {}};
}
HostileFile Failed(const char* name, std::string bytes, std::string error) {
    return {name, std::move(bytes), KELVANI_SOLVE_FAILED, Expect::kError, std::move(error), {}};
}
HostileFile Solved(const char* name, std::string bytes, std::vector<double> x, double tolerance = 1e-5) {
    return {name, std::move(bytes), KELVANI_SOLVED, Expect::kByHand, "", std::move(x), std::nullopt, tolerance};
}
HostileFile Judged(const char* name, const Problem& problem) {
    return {name, problem.Text(), KELVANI_SOLVED, Expect::kOracle, "", {}, problem};
}

std::string RandomBytes(std::size_t count) {
    std::mt19937 generator(20240607u);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xff);
    return bytes;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

// The problem as the LP oracle takes it. The engine's cleaned weights define the region; the oracle
// solves over it on its own.
ts::LpProblem OracleProblem(const Problem& problem) {
    const int d = static_cast<int>(problem.c.size());
    const int n = static_cast<int>(problem.points.size());
    const ProcessAg engine(problem.kind, problem.alpha, d, n, kelvani::testing::MakePoints(problem.points), {});
    return ts::OracleProblemOf(engine, problem.c, problem.b);
}

class HostileFiles : public ::testing::TestWithParam<HostileFile> {
protected:
    // Runs the entry on the row's file and gives the return code; `path_` holds the file's path.
    int Solve(const HostileFile& c) {
        const std::string folder_text = folder_.path().string() + "/";
        path_ = folder_text + "p.txt";
        if (c.is_folder) {
            std::filesystem::create_directory(path_);
        } else {
            folder_.Write("p.txt", c.bytes);
        }
        std::string name = "p.txt";
        std::vector<char> buffer(folder_text.begin(), folder_text.end());
        buffer.resize(folder_text.size() + name.size() + 1, '\0');
        char* first = name.data();
        char* second = buffer.data();
        return SolveSLP_WMTR(&first, &second);
    }

    TempFolder folder_;
    std::string path_;
};

// With KELVANI_HOSTILE_SEEDS=DIR set, each row's file is also written to DIR under the row's name:
// the rows are the fuzz target's seed corpus (fuzz/seeds, see fuzz/update-seeds). Files longer than
// the fuzzer's input limit are left out.
void WriteSeed(const HostileFile& c) {
    constexpr std::size_t kLongestSeed = 8192;
    const char* folder = std::getenv("KELVANI_HOSTILE_SEEDS");
    if (folder == nullptr || c.is_folder || c.bytes.size() > kLongestSeed) return;
    std::ofstream(std::filesystem::path(folder) / (std::string("hostile-") + c.name), std::ios::binary) << c.bytes;
}

TEST_P(HostileFiles, EndInTheRightReport) {
    const HostileFile& c = GetParam();
    WriteSeed(c);
    const int code = Solve(c);
    const std::string report = TempFolder::Read("slp-WMTR.dat");
    ASSERT_EQ(code, c.code) << report;

    if (c.expect == Expect::kError) {
        std::string part = c.error;
        if (const auto at = part.find("{path}"); at != std::string::npos) part.replace(at, 6, path_);
        EXPECT_EQ(report.rfind("Error: ", 0), 0u) << report;
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << "one line: " << report;
        EXPECT_NE(report.find(part), std::string::npos) << report;
        return;
    }

    const std::vector<double> x = ReportedSolution(report);
    if (c.expect == Expect::kByHand) {
        ASSERT_EQ(x.size(), c.x.size()) << report;
        for (std::size_t i = 0; i < x.size(); ++i) {
            EXPECT_NEAR(x[i], c.x[i], c.tolerance * std::fabs(c.x[i])) << "entry " << i << " of " << report;
        }
        return;
    }

    const ts::LpProblem lp = OracleProblem(*c.judged);
    const ts::LpAnswer truth = ts::SolveByColumnGeneration(lp);
    if (truth.status != ts::LpStatus::kOptimal) {
        EXPECT_EQ(report, truth.status == ts::LpStatus::kUnlimited ? "The solution is unlimited" : "No solution");
        return;
    }
    ASSERT_EQ(x.size(), c.judged->c.size()) << report;
    double value = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) value += static_cast<double>(c.judged->c[i]) * x[i];
    EXPECT_NEAR(value, truth.value, c.tolerance * std::max(1.0, std::fabs(truth.value))) << report;
    // Feasible too: the smallest a . x over the region, -max a . (-x), is at least b.
    std::vector<double> minus_x(x.size());
    std::transform(x.begin(), x.end(), minus_x.begin(), [](double v) { return -v; });
    EXPECT_GE(-ts::MaxOverRegion(lp, minus_x).value, lp.rhs - c.tolerance) << report;
}

const std::string kBase = kZonoid2d.Text();

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFiles,
    ::testing::Values(
        // What the file holds, and where it stops.
        Rejected("Empty", "", "problem file '{path}' is empty; it must begin with d, the dimension"),
        Rejected("OnlyTheDimension", "3\n", "problem file '{path}' ends after 0 of 3 objective coefficients (line 2)"),
        Rejected("ZeroDimension", "0\n1\nzonoid 0.5\n2\n", "'{path}', line 1: d is 0, but the dimension must be at least 1"),
        Rejected("NegativeDimensionWithPoints", "-2\n1\nzonoid 0.5\n3\n1 2 3 4 5 6\n",
                 "'{path}', line 1: d is -2, but the dimension must be at least 1"),
        Rejected("DimensionBeyondInt", "99999999999\n1 1\n",
                 "line 1, token 1: expected d, the dimension (an integer), found '99999999999', which is out of range"),
        Rejected("CountBeyondInt", Replaced(kBase, "\n4\n", "\n99999999999\n"),
                 "line 5, token 7: expected n, the number of data points (an integer), found '99999999999', which is out "
                 "of range"),
        Rejected("BillionPointsAnnouncedFourGiven", Replaced(kBase, "\n4\n", "\n1000000000\n"),
                 "problem file '{path}' ends after 4 of 1000000000 data points (line 10)"),
        Rejected("NegativeCount", Replaced(kBase, "\n4\n", "\n-3\n"), "line 5: n is -3, but at least one data point is needed"),
        Rejected("FractionForTheDimension", Replaced(kBase, "2\n", "2.0\n"),
                 "line 1, token 1: expected d, the dimension (an integer), found '2.0'"),
        Rejected("DecimalComma", Replaced(kBase, "1 2\n", "0,5 2\n"),
                 "line 2, token 2: expected objective coefficient 1 of 2 (a real number), found '0,5'"),
        Rejected("NotANumber", Replaced(kBase, "1 2\n", "nan 2\n"),
                 "line 2, token 2: expected objective coefficient 1 of 2 (a real number), found 'nan'"),
        Rejected("Infinity", Replaced(kBase, "0 2\n", "0 inf\n"),
                 "line 7, token 11: expected coordinate 2 of data point 2 (a real number), found 'inf'"),
        Rejected("BeyondFloat", Replaced(kBase, "\n1\n", "\n1e40\n"),
                 "line 3, token 4: expected the right-hand side b (a real number), found '1e40', which is out of range"),
        Rejected("Hexadecimal", Replaced(kBase, "2 0\n", "0x10 0\n"),
                 "line 6, token 8: expected coordinate 1 of data point 1 (a real number), found '0x10'"),
        Rejected("NoRightHandSideAtTheEnd", "2\n1 2\n", "problem file '{path}' ends before the right-hand side b (line 3)"),
        Rejected("NoRightHandSide", Replaced(kBase, "\n1\n", "\n"),
                 "line 3, token 4: expected the right-hand side b (a real number), found 'zonoid'"),
        Rejected("NulInANumber", Replaced(kBase, "1 2\n", std::string("1 2\0\n", 5)),
                 "line 2, token 3: expected objective coefficient 2 of 2 (a real number), found '2\\x00'"),
        Rejected("RandomBytes", RandomBytes(4096), "line 1, token 1: expected d, the dimension (an integer), found '"),
        Rejected("ZeroObjective", kZonoid2d.WithObjective({0, 0}).Text(),
                 "line 2: the objective vector c is zero, so there is nothing to minimise"),
        HostileFile{"FolderAsProblemFile", "", KELVANI_PROBLEM_REJECTED, Expect::kError,
                    "problem file '{path}' is a folder, not a file", {}, std::nullopt, 0.0, true},

        // Region kinds and parameters. A word the engine does not know is weighted like "zonoid" (the file
        // entry's reading; the in-memory entry refuses it).
        Solved("UnknownKind", kZonoid2d.WithRegion("box", 0.5f).Text(), kZonoid2dX),
        Solved("MistypedKind", kZonoid2d.WithRegion("Zonoid", 0.5f).Text(), kZonoid2dX),
        Solved("MegabyteKind", kZonoid2d.WithRegion(std::string(1 << 20, 'z'), 0.5f).Text(), kZonoid2dX),
        Solved("NulInTheKind", kZonoid2d.WithRegion(std::string("zon\0oid", 7), 0.5f).Text(), kZonoid2dX),
        Failed("General", kZonoid2d.WithRegion("general", 0.5f).Text(),
               "region kind 'general' needs n = 4 caller weights but was given 0; a problem file cannot give weights"),
        // alpha outside the kind's range is refused, never solved as some other region (such as the
        // hull that the formulas give below 1/n or beyond 1 for ECH).
        Failed("ZonoidAtZero", kZonoid2d.WithRegion("zonoid", 0.0f).Text(),
               "'zonoid' with alpha = 0 lies outside the kind's range 0 < alpha < 1"),
        Failed("ZonoidAtOne", kZonoid2d.WithRegion("zonoid", 1.0f).Text(),
               "'zonoid' with alpha = 1 lies outside the kind's range 0 < alpha < 1"),
        Failed("ZonoidNegative", kZonoid2d.WithRegion("zonoid", -0.5f).Text(),
               "'zonoid' with alpha = -0.5 lies outside the kind's range 0 < alpha < 1"),
        Failed("UnknownKindBeyondTheRange", kZonoid2d.WithRegion("box", 1.5f).Text(),
               "'box' (weighted like 'zonoid') with alpha = 1.5 lies outside the kind's range 0 < alpha < 1"),
        Failed("EchBeyondHalf", kZonoid2d.WithRegion("ECH", 0.51f).Text(),
               "'ECH' with alpha = 0.51 lies outside the kind's range 0 < alpha <= 0.5"),
        Failed("EchAtZero", kZonoid2d.WithRegion("ECH", 0.0f).Text(), "'ECH' with alpha = 0 lies outside the kind's range"),
        Failed("EchBeyondOne", kZonoid2d.WithRegion("ECH", 1.5f).Text(),
               "'ECH' with alpha = 1.5 lies outside the kind's range 0 < alpha <= 0.5"),
        Failed("EchHundred", kZonoid2d.WithRegion("ECH", 100.0f).Text(), "'ECH' with alpha = 100 lies outside"),
        Failed("EchStarAtOne", kZonoid2d.WithRegion("ECH*", 1.0f).Text(),
               "'ECH*' with alpha = 1 lies outside the kind's range 0 < alpha < 1"),
        Failed("EchStarBeyondOne", kZonoid2d.WithRegion("ECH*", 1.5f).Text(), "'ECH*' with alpha = 1.5 lies outside"),
        Failed("EchStarNegative", kZonoid2d.WithRegion("ECH*", -0.5f).Text(), "'ECH*' with alpha = -0.5 lies outside"),
        Failed("EchStarOverflow", kZonoid2d.WithRegion("ECH*", 0.001f).Text(),
               "lies beyond the largest double (about 1.8e308), so ranks 0 to 1 get 0 and ranks 2 to 3 are not numbers"),
        Solved("GeometricalAtZero", kZonoid2d.WithRegion("geometrical", 0.0f).Text(), kHullX),
        Failed("GeometricalAtOne", kZonoid2d.WithRegion("geometrical", 1.0f).Text(),
               "'geometrical' with alpha = 1 lies outside the kind's range 0 <= alpha < 1"),
        Failed("GeometricalBeyondOne", kZonoid2d.WithRegion("geometrical", 1.5f).Text(), "lies outside"),
        Failed("GeometricalNegative", kZonoid2d.WithRegion("geometrical", -0.5f).Text(), "lies outside"),
        Solved("ManualIgnoresAlpha", kZonoid2d.WithRegion("manual", 7.0f).Text(), kHullX),

        // Degenerate clouds.
        // The region of a lower-dimensional cloud has no facets to walk; points of the region decide.
        Judged("AllPointsEqual", kZonoid2d.WithPoints({{1, 1}, {1, 1}, {1, 1}, {1, 1}})),
        Judged("CollinearPoints", kZonoid2d.WithPoints({{0, 0}, {1, 1}, {2, 2}, {3, 3}})),
        Judged("CollinearPointsAlongTheRay", kZonoid2d.WithObjective({1, 1}).WithPoints({{1, 1}, {2, 2}, {3, 3}, {4, 4}})),
        Judged("CoplanarPoints", Problem{{1, 2, 3}, 1, "zonoid", 0.5f, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {2, 3, 1}}}),
        Judged("FewerThanDPlusOnePoints", kSimplex3d),
        Judged("DuplicatePoints", kZonoid2d.WithPoints({{2, 0}, {0, 2}, {4, 1}, {1, 4}, {2, 0}, {4, 1}})),

        // Well-posed problems at the edges of single precision, and other line ends.
        Solved("CrLfLineEnds", kZonoid2d.Text("\r\n"), kZonoid2dX),
        Solved("HugeObjective", kZonoid2d.WithObjective({1e30f, 2e30f}).Text(), kZonoid2dX),
        Solved("TinyObjective", kZonoid2d.WithObjective({1e-30f, 2e-30f}).Text(), kZonoid2dX),
        Solved("HugeCoordinates", kZonoid2d.Scaled(1e37f, 1.0f).Text(), {0.8e-37, 0.2e-37}),
        Solved("TinyCoordinates", kZonoid2d.Scaled(1e-30f, 1e-30f).Text(), kZonoid2dX),
        Failed("OptimumBeyondFloat", kZonoid2d.Scaled(1e-30f, 1e10f).Text(),
               "e+39, beyond the range of single precision"),

        // Numbers beyond single precision in each kind of field: too large, so small that single
        // precision reads them as 0 (c would be the zero vector, the data a single point), or as
        // subnormal numbers with fewer digits. Each would be another problem; each is refused.
        Rejected("CoordinateOf1eMinus200", Replaced(kBase, "0 2\n", "1e-200 2\n"),
                 "line 7, token 10: expected coordinate 1 of data point 2 (a real number), found '1e-200', which is "
                 "beyond single precision: it would be read as 0"),
        Rejected("CoordinateOf1eMinus45", Replaced(kBase, "0 2\n", "1e-45 2\n"),
                 "line 7, token 10: expected coordinate 1 of data point 2 (a real number), found '1e-45', which is "
                 "beyond single precision: it would be read as the subnormal number 1.4013e-45, with fewer digits"),
        Rejected("CoordinateOf1ePlus200", Replaced(kBase, "0 2\n", "1e+200 2\n"),
                 "line 7, token 10: expected coordinate 1 of data point 2 (a real number), found '1e+200', which is out "
                 "of range"),
        Rejected("RightHandSideOf1eMinus200", Replaced(kBase, "\n1\n", "\n1e-200\n"),
                 "line 3, token 4: expected the right-hand side b (a real number), found '1e-200', which is beyond "
                 "single precision: it would be read as 0"),
        Rejected("RightHandSideOf1eMinus45", Replaced(kBase, "\n1\n", "\n1e-45\n"),
                 "line 3, token 4: expected the right-hand side b (a real number), found '1e-45', which is beyond "
                 "single precision: it would be read as the subnormal number 1.4013e-45, with fewer digits"),
        Rejected("RightHandSideOf1ePlus200", Replaced(kBase, "\n1\n", "\n1e+200\n"),
                 "line 3, token 4: expected the right-hand side b (a real number), found '1e+200', which is out of range"),
        Rejected("ObjectiveOf1eMinus200", Replaced(kBase, "1 2\n", "1e-200 1e-200\n"),
                 "line 2, token 2: expected objective coefficient 1 of 2 (a real number), found '1e-200', which is "
                 "beyond single precision: it would be read as 0"),
        Rejected("ObjectiveOf1eMinus45", Replaced(kBase, "1 2\n", "1e-45 1e-45\n"),
                 "line 2, token 2: expected objective coefficient 1 of 2 (a real number), found '1e-45', which is "
                 "beyond single precision: it would be read as the subnormal number 1.4013e-45, with fewer digits"),
        Rejected("ObjectiveOf1ePlus200", Replaced(kBase, "1 2\n", "1e+200 2\n"),
                 "line 2, token 2: expected objective coefficient 1 of 2 (a real number), found '1e+200', which is out "
                 "of range")),
    [](const ::testing::TestParamInfo<HostileFile>& info) { return std::string(info.param.name); });

}  // namespace
