// The in-memory entry: the same answers as the file driver, errors that say what is wrong, kept
// facets, caller weights, and no trace in the current folder or the exported variables.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/legacy/input_ag.h"
#include "kelvani/kelvani.h"
#include "kelvani/legacy/permutation.h"
#include "kelvani/legacy/result_ag.h"
#include "kelvani/legacy/timing.h"
#include "support/memory_problem.h"
#include "support/temp_folder.h"

namespace {

using kelvani::testing::MemoryTestProblem;
using kelvani::testing::TempFolder;

// Ends in a slash because ReadExample passes it on as the folder with no separator added before
// the name. KELVANI_SOURCE_DIR has to be a string literal, as it is joined to the text beside it
// at compile time.
const std::string kExamples = KELVANI_SOURCE_DIR "/examples/";

// The bundled example `name` as the file reader leaves it.
InputAg ReadExample(const std::string& name) {
    InputAg record;
    std::string folder = kExamples;
    // The added bytes are zeros, so as a C string the folder still ends at its slash, with room
    // behind it for the name and a terminator. For "simplex-3d.txt", 14 characters long, the
    // buffer grows by 15.
    folder.resize(folder.size() + name.size() + 1);
    std::vector<char> file_name(name.begin(), name.end());
    file_name.push_back('\0');
    record.Receive(file_name.data(), folder.data());
    return record;
}

// Widens the record's single-precision numbers to doubles, which is exact, so the in-memory entry
// starts from the very values the file driver has. Weights are not carried over: a test that turns
// the kind into "general" has to set them itself.
MemoryTestProblem FromRecord(const InputAg& record) {
    MemoryTestProblem problem;
    problem.objective.assign(record.objective.begin(), record.objective.end());
    problem.rhs = record.rhs;
    problem.kind = record.region_kind;
    problem.alpha = record.region_param;
    problem.AddPoints(record.data);
    return problem;
}

// Solves and releases the result on every path.
class SolvedResult {
public:
    // The view holds pointers into the problem, so the problem must live until the solve returns.
    // Tests often pass a temporary, which is gone once the constructor ends; after that only
    // result_ may be read. The returned code is kept apart from result_.status so that tests can
    // compare the two.
    SolvedResult(const MemoryTestProblem& problem, const kelvani_options* options = nullptr) {
        const kelvani_problem view = problem.View();
        code_ = kelvani_solve(&view, options, &result_);
    }
    ~SolvedResult() { kelvani_result_free(&result_); }
    // The destructor releases what result_ points to, so a copy would release the same memory a
    // second time.
    SolvedResult(const SolvedResult&) = delete;
    SolvedResult& operator=(const SolvedResult&) = delete;

    int code() const { return code_; }
    const kelvani_result& operator*() const { return result_; }
    const kelvani_result* operator->() const { return &result_; }

private:
    kelvani_result result_{};
    int code_ = -1;
};

// Gives an empty vector where the solve left no x, so that answers of unsolved problems can be
// compared without reading through a null pointer.
std::vector<double> X(const kelvani_result& result) {
    return result.x ? std::vector<double>(result.x, result.x + result.dimension) : std::vector<double>{};
}

// The values rounded to single precision, as the file entry's report and records hold them.
std::vector<float> Rounded(const double* values, int count) { return std::vector<float>(values, values + count); }
std::vector<float> Rounded(const std::vector<double>& values) { return std::vector<float>(values.begin(), values.end()); }

// Compares bytes instead of values: 0.0 and -0.0 differ here though == calls them equal, and a NaN
// matches a NaN of the same bits. The sizes are compared first because memcmp reads a.size()
// entries from both; empty vectors return early, as their data() may be null.
template <typename Real>
bool SameBits(const std::vector<Real>& a, const std::vector<Real>& b) {
    if (a.size() != b.size()) return false;
    return a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Real)) == 0;
}

// Solves `record` through both entries and expects the same answer: the in-memory entry's doubles
// rounded to single precision are the file driver's floats to the bit; `status` receives the in-memory
// entry's.
void ExpectTheFileDriversAnswer(const InputAg& record, int* status = nullptr) {
    // The driver runs on a copy, so record still holds the given numbers when FromRecord reads it
    // below. The copy is also where the pass count is found afterwards.
    InputAg driven = record;
    ResultAg driven_result;
    const std::vector<float> solution = driven.ProcessData(&driven_result);

    const SolvedResult solved(FromRecord(record));
    // Handed out by pointer because the ASSERT macros only work in a function returning void. It
    // is written before the first of them, since a failed ASSERT leaves this helper but not the
    // calling test, which goes on to read the status.
    if (status) *status = solved->status;
    ASSERT_EQ(solved.code(), solved->status);
    ASSERT_NE(solved->status, KELVANI_ERROR) << solved->error;
    EXPECT_STREQ(solved->error, "");
    EXPECT_STRNE(solved->certificate, "");
    EXPECT_EQ(solved->passes, driven.passes);
    EXPECT_EQ(solved->dimension, record.dimension);
    // The file driver returns only a vector, so it marks an outcome without a solution in the
    // first entry: -11 for unlimited, -22 for no solution. Any other status is compared as a
    // solution.
    switch (solved->status) {
        case KELVANI_UNLIMITED:
            EXPECT_EQ(solution.front(), -11.0f);
            break;
        case KELVANI_NO_SOLUTION:
            EXPECT_EQ(solution.front(), -22.0f);
            break;
        default: {
            EXPECT_TRUE(SameBits(Rounded(X(*solved)), solution));
            double value = 0.0;
            // Summed in index order from 0 in double precision, because the check below is for
            // exact equality: another order of the terms could change the last bit.
            for (std::size_t i = 0; i < solution.size(); ++i) value = value + record.objective[i] * solved->x[i];
            EXPECT_EQ(solved->objective_value, value);
            // x = -(b/h) u on the deciding facet, the walk's last.
            ASSERT_FALSE(driven_result.facets.empty());
            const Facet& last = driven_result.facets.back();
            EXPECT_TRUE(SameBits(Rounded(solved->normal, record.dimension), last.normal.coordinates));
            EXPECT_EQ(static_cast<float>(solved->h), last.member_h);
        }
    }
    // Without an optimum there must be nothing to mistake for an answer. The value is tested with
    // isnan because a NaN equals nothing, itself included.
    if (solved->status != KELVANI_OPTIMAL) {
        EXPECT_EQ(solved->x, nullptr);
        EXPECT_EQ(solved->normal, nullptr);
        EXPECT_TRUE(std::isnan(solved->objective_value));
    }
    EXPECT_EQ(solved->facet_count, 0) << "facets are listed only when asked for";
}

// The parameter is a file name in the examples folder. The helper compares whichever status the
// solve ends in, so a new example needs only its name in the list of values below.
class EveryExample : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryExample, GivesTheFileDriversSolutionBitForBit) { ExpectTheFileDriversAnswer(ReadExample(GetParam())); }

// Numbers far outside the range single precision handles directly are solved scaled, by both entries.
TEST(MemoryEntry, ScaledProblemsGiveTheFileDriversSolutionBitForBit) {
    // Exponents of two. Scaling by a power of two keeps a float's digits as long as the result
    // stays in the normal range, so each case is the same problem in other units.
    struct Scale {
        int data, objective, rhs;
    };
    for (const Scale scale : {Scale{100, 0, 0}, Scale{-90, 60, 0}, Scale{0, -80, 70}}) {
        SCOPED_TRACE("data 2^" + std::to_string(scale.data) + ", c 2^" + std::to_string(scale.objective) + ", b 2^" +
                     std::to_string(scale.rhs));
        InputAg record = ReadExample("simplex-3d.txt");
        for (Point& p : record.data) {
            // The unscaled x is about 60 in each coordinate and shrinks as the data grow. With
            // data at 2^100 it is near 4.7e-29; with data at 2^-90 and c at 2^60 it is near
            // 7.4e28, and c . x, about 105 * 2^150 or 1.5e47, fits a double but no float.
            for (float& x : p.coordinates) x = std::ldexp(x, scale.data);
        }
        for (float& c : record.objective) c = std::ldexp(c, scale.objective);
        record.rhs = std::ldexp(record.rhs, scale.rhs);
        int status = -1;
        ExpectTheFileDriversAnswer(record, &status);
        // The helper is content with any outcome both entries share, so this catches a scaling
        // that turned the problem into one without a solution for both of them.
        EXPECT_EQ(status, KELVANI_OPTIMAL);
    }
}

INSTANTIATE_TEST_SUITE_P(MemoryEntry, EveryExample,
                         ::testing::Values("simplex-3d.txt", "cube-axis-aligned-3d.txt", "square-2d.txt",
                                           "zonoid-2d.txt", "unlimited-3d.txt", "no-solution-2d.txt"));

TEST(MemoryEntry, KeepsTheWalkedFacetsWithTheFileDriversCornersWhenAsked) {
    const InputAg record = ReadExample("simplex-3d.txt");
    InputAg driven = record;
    ResultAg driven_result;
    driven.ProcessData(&driven_result);

    kelvani_options options{};
    // The same options serve two solves: the first keeps facets alone, the second adds corners.
    // Changing them in between cannot affect the first, which has already finished.
    options.keep_facets = 1;
    const SolvedResult bare(FromRecord(record), &options);
    options.keep_corners = 1;
    const SolvedResult cornered(FromRecord(record), &options);

    ASSERT_EQ(cornered->facet_count, static_cast<int>(driven_result.facets.size()));
    // Needed before the loop, which uses one index for the facets of both results.
    ASSERT_EQ(bare->facet_count, cornered->facet_count);
    int i = 0;
    for (const Facet& facet : driven_result.facets) {
        SCOPED_TRACE("facet " + std::to_string(i));
        const kelvani_facet& kept = cornered->facets[i];
        EXPECT_TRUE(SameBits(Rounded(kept.normal, 3), facet.normal.coordinates));
        EXPECT_EQ(static_cast<float>(kept.h), facet.member_h);
        EXPECT_EQ(bare->facets[i].corner_count, 0);
        EXPECT_EQ(bare->facets[i].corners, nullptr);
        ASSERT_EQ(kept.corner_count, static_cast<int>(facet.vertices.size()));
        EXPECT_GE(kept.corner_count, 3);
        int j = 0;
        for (const ExtremePoint& corner : facet.vertices) {
            // The corners lie in one flat array with 3 coordinates each, so corner j starts at
            // entry 3j: corner 2 is entries 6 to 8.
            EXPECT_TRUE(SameBits(Rounded(kept.corners + 3 * j, 3), corner.coordinates));
            ++j;
        }
        ++i;
    }
    // The deciding facet last, its normal the solve's rounded to single precision.
    EXPECT_TRUE(SameBits(Rounded(cornered->normal, 3), Rounded(cornered->facets[i - 1].normal, 3)));
}

// "general" with the weights a built-in kind derives is that kind, whatever order they are given in.
TEST(MemoryEntry, GeneralWithAKindsOwnWeightsSolvesAsThatKind) {
    const MemoryTestProblem zonoid = FromRecord(ReadExample("simplex-3d.txt"));
    const int n = zonoid.point_count();
    std::vector<double> weights(static_cast<std::size_t>(n));
    char error[128];
    ASSERT_EQ(kelvani_region_weights(zonoid.kind.c_str(), zonoid.alpha, n, weights.data(), error, sizeof error), 0)
        << error;

    const SolvedResult expected(zonoid);
    ASSERT_EQ(expected->status, KELVANI_OPTIMAL);
    // The weights come back in rising order, so reversing them gives the falling one. Both must
    // reproduce the built-in kind's x exactly, as the vectors are compared with no tolerance.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "weights falling" : "weights rising");
        MemoryTestProblem general = zonoid;
        general.kind = "general";
        general.weights = weights;
        if (reversed) std::reverse(general.weights.begin(), general.weights.end());
        const SolvedResult solved(general);
        ASSERT_EQ(solved->status, KELVANI_OPTIMAL) << solved->error;
        EXPECT_EQ(X(*solved), X(*expected));
    }
}

// The caller's weights are normalised before the clean-up, so scaling them changes nothing: not the
// outcome, and (for powers of two) not a bit. Before, every weight 1 left a region whose clean-up
// cut nothing, every weight FLT_MAX one whose sum overflowed, and weights below 1/(100 n) the hull.
TEST(MemoryEntry, ScalingTheGeneralWeightsChangesNothing) {
    MemoryTestProblem general = FromRecord(ReadExample("zonoid-2d.txt"));
    general.kind = "general";
    general.weights = {0.0, 0.1, 0.4, 0.5};
    const SolvedResult expected(general);
    ASSERT_EQ(expected->status, KELVANI_OPTIMAL) << expected->error;

    for (const double factor : {1e6, 1e-6, 0x1p-60, 0x1p60, 1e300, 1e-300, std::numeric_limits<double>::max()}) {
        SCOPED_TRACE(factor);
        MemoryTestProblem scaled = general;
        // The weights sum to 1, so with the largest double as the factor their sum lies at the
        // very edge of overflow, while with 1e-300 the smallest positive one is 1e-301, still a
        // normal double.
        for (double& w : scaled.weights) w *= factor;
        const SolvedResult solved(scaled);
        ASSERT_EQ(solved->status, expected->status) << solved->error;
        // The tolerance is relative, so a coordinate that is zero in the expected answer must be
        // exactly zero here too.
        for (int i = 0; i < solved->dimension; ++i) EXPECT_NEAR(solved->x[i], expected->x[i], 1e-12 * std::fabs(expected->x[i]));
        int exponent = 0;
        // True only for powers of two: frexp splits 2^60 into 0.5 and exponent 61, but 1e6 into
        // about 0.95 and 20. Multiplying by a power of two rounds nothing here, so the answer must
        // agree to the bit.
        if (std::frexp(factor, &exponent) == 0.5) {
            EXPECT_TRUE(SameBits(X(*solved), X(*expected)));
        }
    }

    // Equal weights are a single point, whatever their common value.
    MemoryTestProblem quarters = general;
    quarters.weights.assign(4, 0.25);
    const SolvedResult unit(quarters);
    // Both ends of the double range: four times the largest value overflows to infinity, and the
    // smallest positive value becomes zero when halved.
    for (const double each : {1.0, std::numeric_limits<double>::max(), 1e-300, std::numeric_limits<double>::denorm_min()}) {
        MemoryTestProblem equal = general;
        equal.weights.assign(4, each);
        const SolvedResult solved(equal);
        // The outcome itself is not fixed, only that it is the one the weights of 0.25 give;
        // without a solution both vectors are empty and match.
        EXPECT_EQ(solved->status, unit->status) << each << solved->error;
        EXPECT_TRUE(SameBits(X(*solved), X(*unit))) << each;
    }
}

// Thread counts beyond the machine's cores are cut to them, never handed to a task arena as they
// are: the largest int solves like every other count.
TEST(MemoryEntry, ThreadCountsBeyondTheMachineAreCutToIt) {
    const MemoryTestProblem problem = FromRecord(ReadExample("simplex-3d.txt"));
    const SolvedResult expected(problem);
    ASSERT_EQ(expected->status, KELVANI_OPTIMAL) << expected->error;
    for (const int threads : {1, 2, 4096, 1 << 20, INT_MAX}) {
        kelvani_options options{};
        options.threads = threads;
        const SolvedResult solved(problem, &options);
        ASSERT_EQ(solved->status, KELVANI_OPTIMAL) << threads << ": " << solved->error;
        // Equality to the bit means the answer may not depend on how the work is divided, for
        // instance on the order in which partial sums are added up.
        EXPECT_TRUE(SameBits(X(*solved), X(*expected))) << threads;
    }
}

TEST(MemoryEntry, RegionWeightsAreTheCleanedWeightsOfTheKind) {
    struct Case {
        const char* kind;
        double alpha;
        std::vector<double> weights;
    };
    // Each row sums to 1. In the zonoid row the largest weight is 1 / (4 * 0.3) = 5/6, which
    // leaves 1/6 for the next and nothing for the other two; the ECH row rises in steps of 1/6.
    const Case cases[] = {
        {"zonoid", 0.3, {0.0, 0.0, 1.0 / 6, 5.0 / 6}},
        {"manual", 0.5, {0, 0, 0, 1}},
        {"ECH", 0.5, {0.0, 1.0 / 6, 2.0 / 6, 3.0 / 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Filled with -1, which no kind here expects, so an entry the call failed to write shows
        // up. The call also gets no error buffer, which a caller may leave out.
        std::vector<double> weights(4, -1.0);
        ASSERT_EQ(kelvani_region_weights(c.kind, c.alpha, 4, weights.data(), nullptr, 0), 0);
        for (std::size_t i = 0; i < weights.size(); ++i) EXPECT_NEAR(weights[i], c.weights[i], 1e-15) << i;
    }
}

TEST(MemoryEntry, RegionWeightsRefuseWhatHasNoWeights) {
    struct Case {
        const char* kind;
        double alpha;
        int n;
        const char* message;
    };
    // These alphas are exact in single precision, so widening them to double changes nothing and
    // the messages print them as written, such as 1.5.
    const Case cases[] = {
        {"general", 0.5f, 4, "region kind 'general' has no weights of its own"},
        {"zonoid", 1.5f, 4, "region kind 'zonoid' with alpha = 1.5 lies outside the kind's range 0 < alpha < 1"},
        {"ECH", 2.0f, 4, "region kind 'ECH' with alpha = 2 lies outside the kind's range 0 < alpha <= 0.5"},
        {"ech", 0.5f, 4, "region kind 'ech' is not a kind; the kinds are zonoid, ECH, ECH*, geometrical, manual, general"},
        {"zonoid", 0.5f, 0, "point count n = 0 is not positive"},
        {nullptr, 0.5f, 4, "no region kind given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<double> weights(4, -1.0);
        char error[256];
        EXPECT_EQ(kelvani_region_weights(c.kind, c.alpha, c.n, weights.data(), error, sizeof error), KELVANI_ERROR);
        EXPECT_NE(std::string(error).find(c.message), std::string::npos) << error;
        // A refused call must leave the caller's array as it was, so all four entries still hold
        // their starting value.
        EXPECT_EQ(weights, std::vector<double>(4, -1.0));
    }
    // Eight bytes hold seven characters and the terminator: "region kind ..." is cut to "region "
    // with its space.
    char tiny[8];
    EXPECT_EQ(kelvani_region_weights("general", 0.5f, 4, nullptr, tiny, sizeof tiny), KELVANI_ERROR);
    EXPECT_STREQ(tiny, "region ") << "a message is cut to fit the buffer";
}

// A problem the entry refuses, made from a sound one by `spoil`.
struct RefusedCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; what they put
    // into the problem must be a constant or have static storage.
    void (*spoil)(kelvani_problem& problem, kelvani_options& options);
    const char* message;
};

// These live at namespace scope because the problem keeps pointers to them after spoil has
// returned. kNan comes first since the arrays below copy it, and such constants are initialised in
// the order they are written.
const double kNan = std::nan("");
const double kNanPoint[] = {0.0, kNan};
const double kZeroObjective[] = {0.0, 0.0};
// The sum is still 1, so only the sign of the third weight can be the reason for the refusal.
const double kNegativeWeights[] = {0.25, 0.25, -0.5, 1.0};
const double kNanWeights[] = {0.25, kNan, 0.5, 1.0};
const double kZeroWeights[] = {0.0, 0.0, 0.0, 0.0};

// Each message is searched for as a part of the error, so a row may give just its beginning. The
// first thread case stops before the upper count, which depends on the machine.
const RefusedCase kRefusedCases[] = {
    {"zero dimension", [](kelvani_problem& p, kelvani_options&) { p.dimension = 0; },
     "dimension d = 0 is not positive"},
    {"no points", [](kelvani_problem& p, kelvani_options&) { p.point_count = 0; },
     "point count n = 0 is not positive"},
    {"null objective", [](kelvani_problem& p, kelvani_options&) { p.objective = nullptr; }, "objective is NULL"},
    {"null points", [](kelvani_problem& p, kelvani_options&) { p.points = nullptr; }, "points is NULL"},
    {"null kind", [](kelvani_problem& p, kelvani_options&) { p.region_kind = nullptr; }, "region_kind is NULL"},
    {"zero objective", [](kelvani_problem& p, kelvani_options&) { p.objective = kZeroObjective; },
     "the objective vector c is zero"},
    {"infinite b", [](kelvani_problem& p, kelvani_options&) { p.rhs = INFINITY; }, "b = inf is not a finite number"},
    {"not-a-number coordinate", [](kelvani_problem& p, kelvani_options&) { p.points = kNanPoint; p.point_count = 1; },
     "points[0, 1] = nan is not a finite number"},
    {"alpha beyond the range", [](kelvani_problem& p, kelvani_options&) { p.region_param = 1.5f; },
     "region kind 'zonoid' with alpha = 1.5 lies outside the kind's range 0 < alpha < 1"},
    {"negative alpha", [](kelvani_problem& p, kelvani_options&) { p.region_param = -0.5f; },
     "region kind 'zonoid' with alpha = -0.5 lies outside the kind's range 0 < alpha < 1"},
    {"ECH beyond a half", [](kelvani_problem& p, kelvani_options&) { p.region_kind = "ECH"; p.region_param = 1.5f; },
     "region kind 'ECH' with alpha = 1.5 lies outside the kind's range 0 < alpha <= 0.5"},
    {"unknown kind", [](kelvani_problem& p, kelvani_options&) { p.region_kind = "zonoide"; },
     "region kind 'zonoide' is not a kind; the kinds are zonoid, ECH, ECH*, geometrical, manual, general"},
    {"kind in other case", [](kelvani_problem& p, kelvani_options&) { p.region_kind = "Zonoid"; },
     "region kind 'Zonoid' is not a kind"},
    {"general without weights", [](kelvani_problem& p, kelvani_options&) { p.region_kind = "general"; },
     "region kind 'general' needs n = 4 caller weights, but weights is NULL"},
    {"negative weight",
     [](kelvani_problem& p, kelvani_options&) {
         // The sound problem is of another kind, so kind and weights change together; the four
         // weights match its four points.
         p.region_kind = "general";
         p.weights = kNegativeWeights;
     },
     "weights[2] = -0.5 is negative"},
    {"not-a-number weight",
     [](kelvani_problem& p, kelvani_options&) {
         p.region_kind = "general";
         p.weights = kNanWeights;
     },
     "weights[1] = nan is not a finite number"},
    {"all weights zero",
     [](kelvani_problem& p, kelvani_options&) {
         p.region_kind = "general";
         p.weights = kZeroWeights;
     },
     "the 4 weights of region kind 'general' are all zero; at least one must be positive"},
    {"negative thread count", [](kelvani_problem&, kelvani_options& o) { o.threads = -2; },
     "options.threads = -2 is negative; give 0 (every core) or a count from 1 to "},
    {"most negative thread count", [](kelvani_problem&, kelvani_options& o) { o.threads = INT_MIN; },
     "options.threads = -2147483648 is negative"},
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, WithAnErrorThatNamesTheFault) {
    // Must outlive problem, whose pointers lead into its storage. Spoiling changes the view and
    // the options only, so each case differs from a solvable problem just in what its row sets.
    const MemoryTestProblem sound = FromRecord(ReadExample("zonoid-2d.txt"));
    kelvani_problem problem = sound.View();
    kelvani_options options{};
    GetParam().spoil(problem, options);

    kelvani_result result;
    std::memset(&result, 0x5a, sizeof result);  // whatever the caller's memory held
    EXPECT_EQ(kelvani_solve(&problem, &options, &result), KELVANI_ERROR);
    EXPECT_EQ(result.status, KELVANI_ERROR);
    EXPECT_NE(std::string(result.error).find(GetParam().message), std::string::npos) << result.error;
    EXPECT_STREQ(result.certificate, "");
    EXPECT_EQ(result.x, nullptr);
    EXPECT_EQ(result.normal, nullptr);
    EXPECT_EQ(result.facets, nullptr);
    // Works only because the refused solve has replaced the filler bytes: a pointer still made of
    // them would be released here as if it were real memory.
    kelvani_result_free(&result);
}

INSTANTIATE_TEST_SUITE_P(MemoryEntry, Refused, ::testing::ValuesIn(kRefusedCases),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "not-a-number weight" becomes "not_a_number_weight". Names in the
                             // table must stay distinct after this replacement.
                             std::string name = info.param.name;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

TEST(MemoryEntry, RefusesMissingArgumentsWithoutTouchingMemory) {
    kelvani_result result{};
    EXPECT_EQ(kelvani_solve(nullptr, nullptr, &result), KELVANI_ERROR);
    EXPECT_STREQ(result.error, "no problem given: the problem pointer is NULL");
    const kelvani_problem problem = FromRecord(ReadExample("zonoid-2d.txt")).View();
    // With no result there is nowhere to put a message, so the returned code alone tells of the
    // refusal.
    EXPECT_EQ(kelvani_solve(&problem, nullptr, nullptr), KELVANI_ERROR);
    kelvani_result_free(nullptr);
    // Released twice on purpose: the first call has to leave the result in a state that a second
    // one accepts.
    kelvani_result_free(&result);
    kelvani_result_free(&result);
}

TEST(MemoryEntry, LeavesTheCurrentFolderAndTheExportedVariablesAlone) {
    const TempFolder folder;
    // The exported variables get values that are easy to recognise, so a solve that used any of
    // them as working storage would show in the comparisons below.
    Vector shared(2);
    shared.coordinates = {5, 6};
    stat_direction = shared;
    timestamps.assign({1.0, 2.0, 3.0});
    starttimer = 17;

    {
        // The inner block ends before the checks, so they cover the release of the result as well
        // as the solve.
        const SolvedResult solved(FromRecord(ReadExample("simplex-3d.txt")));
        ASSERT_EQ(solved->status, KELVANI_OPTIMAL);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    EXPECT_EQ(stat_direction.coordinates, shared.coordinates);
    EXPECT_EQ(timestamps, (std::list<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(starttimer, 17);
    stat_direction = Vector(3);
}

}  // namespace

// The exact solve works on the caller's doubles: the simplex stretched by 1 + 1e-10 (a change single
// precision cannot hold) has x = 60 / (1 + 1e-10) and c . x = 105 / (1 + 1e-10) to double precision.
// The walk rounds the problem to single precision first, as the file entry reads it, so the stretch
// is lost to it, and it refuses a number beyond single precision that the exact solve takes.
TEST(MemoryEntry, SolvesTheCallersDoublesAndWalksThemRounded) {
    const double stretch = 1 + 1e-10;
    MemoryTestProblem stretched = FromRecord(ReadExample("simplex-3d.txt"));
    stretched.alpha = 0.3;  // the file's 0.3 as a double, not its float
    for (double& p : stretched.points) p *= stretch;
    const SolvedResult exact(stretched);
    ASSERT_EQ(exact->status, KELVANI_OPTIMAL) << exact->error;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(exact->x[i], 60 / stretch, 1e-13) << i;
    // 60 / (1 + 1e-10) is about 60 - 6e-9, so this bound fails if the stretch was lost to rounding
    // and x came out as 60.
    EXPECT_LT(exact->x[0], 60 - 5e-9);
    EXPECT_NEAR(exact->objective_value, 105 / stretch, 1e-12);

    kelvani_options walk{};
    walk.method = KELVANI_METHOD_WALK;
    const SolvedResult walked(stretched, &walk);
    const SolvedResult rounded(FromRecord(ReadExample("simplex-3d.txt")), &walk);
    ASSERT_EQ(walked->status, KELVANI_OPTIMAL) << walked->error;
    // Compared exactly: the stretched points and the double 0.3 must round back to the floats the
    // file gives.
    EXPECT_EQ(X(*walked), X(*rounded));

    MemoryTestProblem huge = stretched;
    // The largest float is about 3.4e38, so even a coordinate of 1 is now too large for the walk:
    // 1 * (1 + 1e-10) * 1e39 is the number its message names.
    for (double& p : huge.points) p *= 1e39;
    const SolvedResult refused(huge, &walk);
    EXPECT_EQ(refused->status, KELVANI_ERROR);
    EXPECT_NE(std::string(refused->error).find("points[1, 0] = 1.0000000001e+39 lies beyond the range of single precision"),
              std::string::npos)
        << refused->error;
    const SolvedResult solved(huge);
    ASSERT_EQ(solved->status, KELVANI_OPTIMAL) << solved->error;
    // x is now near 6e-38 and the stretch moves it by about 6e-48, so a tolerance of 1e-51 still
    // tells the stretched answer from the unstretched one.
    EXPECT_NEAR(solved->x[0], 60e-39 / stretch, 1e-51);
}
