/*
 * Each test writes a short problem text to a temporary folder, lets a fresh InputAg read it
 * through Receive, and compares the record it leaves. A text gives, in this order, a dimension d,
 * d objective coefficients, a right-hand side, a region kind and its parameter, a point count n,
 * and n points of d numbers. Reading that stops early still leaves a filled record, so the tests
 * check both the values and read_stop, which says how, where and at which token it ended. Two
 * table-driven suites cover whole records and the limit on placeholders; single tests cover paths,
 * locales and number formats.
 */
#include <cerrno>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvani/legacy/input_ag.h"
#include "support/temp_folder.h"

namespace {

using Field = InputAg::Field;
using ReadEnd = InputAg::ReadEnd;
using kelvani::testing::TempFolder;

// The line breaks matter as well as the values: RecordsTheLineOfEveryField expects the line
// numbers of exactly this layout.
const char kExample[] = "3\n1 0.5 0.25\n10\nzonoid 0.3\n4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n";

// Receive on `name` inside `folder`, called as the entry calls it: the file name, then a folder text
// in a buffer with room for the joined path.
InputAg ReceiveFrom(const TempFolder& folder, const std::string& name, std::string* joined = nullptr) {
    std::string file_name = name;
    std::string leading = folder.path().string() + "/";
    std::vector<char> buffer(leading.begin(), leading.end());
    // Receive writes the joined path into this buffer, so it needs room for the folder, the file
    // name and the closing zero.
    buffer.resize(leading.size() + file_name.size() + 1, '\0');
    InputAg record;
    // Zero is expected even for a missing file or a folder; such failures show in read_stop, not
    // in the return value.
    EXPECT_EQ(record.Receive(file_name.data(), buffer.data()), 0);
    // The joined path is copied out here because the buffer ends with this call.
    if (joined != nullptr) *joined = buffer.data();
    return record;
}

InputAg ReceiveText(const std::string& text) {
    TempFolder folder;
    folder.Write("p.txt", text);
    return ReceiveFrom(folder, "p.txt");
}

// Strips the points down to their numbers so that whole clouds compare with ==. Each point's own
// dimension is lost here, so the record test checks it separately.
std::vector<std::vector<float>> Coordinates(const std::vector<Point>& points) {
    std::vector<std::vector<float>> all;
    for (const Point& p : points) all.push_back(p.coordinates);
    return all;
}

// Stands for a right-hand side that was never read. NaN is unequal to itself, so expectations
// against it go through isnan.
const float kUnset = std::nanf("");

// A text and the record expected from it. Fields that reading does not reach keep their defaults,
// as the EmptyFile case lists them: d = 3, objective 0 1 2, NaN, an empty kind, parameter 1 and no
// points.
struct RecordCase {
    const char* name;
    std::string text;
    int dimension;
    // A coefficient that was not read holds its own index: "3 1.5" gives 1.5, 1, 2.
    std::vector<float> objective;
    float rhs;
    std::string region_kind;
    float region_param;
    // The count as the file announces it, which need not be the size of data: -4 stays -4 while no
    // points are made.
    int point_count;
    // Announced points that the file does not back are present as zeros, and a point cut short is
    // filled up with zeros.
    std::vector<std::vector<float>> data;
    ReadEnd end;
    Field field;  // where reading stopped (not checked for complete reads)
    // Counted from 1 over tokens separated by white space. At the end of the file it is one past
    // the last token, so "3 1.5" stops at token 3.
    long long token;
    long long line;
};

// GoogleTest finds this overload by its argument type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class ReaderRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ReaderRecord, HoldsWhatFormattedExtractionLeaves) {
    const RecordCase& c = GetParam();
    const InputAg record = ReceiveText(c.text);
    EXPECT_EQ(record.dimension, c.dimension);
    EXPECT_EQ(record.objective, c.objective);
    if (std::isnan(c.rhs)) {
        EXPECT_TRUE(std::isnan(record.rhs)) << record.rhs;
    } else {
        EXPECT_EQ(record.rhs, c.rhs);
    }
    EXPECT_EQ(record.region_kind, c.region_kind);
    EXPECT_EQ(record.region_param, c.region_param);
    EXPECT_EQ(record.point_count, c.point_count);
    EXPECT_EQ(Coordinates(record.data), c.data);
    // Placeholder points must carry the announced dimension too, not only those read from the
    // file.
    for (const Point& p : record.data) EXPECT_EQ(p.dimension, c.dimension);
    EXPECT_TRUE(record.weights.empty());
    EXPECT_EQ(record.centre.coordinates, std::vector<float>(3, 0.0f));

    const InputAg::ReadStop& stop = record.read_stop;
    EXPECT_EQ(stop.end, c.end);
    // For a complete read the table's field, token and line are mere fillers, so they are not
    // compared.
    if (c.end != ReadEnd::kComplete) {
        EXPECT_EQ(stop.field, c.field);
        EXPECT_EQ(stop.token, c.token);
        EXPECT_EQ(stop.line, c.line);
    }
    // The counts in this table are small enough that no placeholder is left out; ReaderBound
    // covers the larger ones.
    EXPECT_EQ(stop.placeholders_not_made, 0);
}

const std::vector<std::vector<float>> kExamplePoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

INSTANTIATE_TEST_SUITE_P(
    Files, ReaderRecord,
    ::testing::Values(
        RecordCase{"Example", kExample, 3, {1, 0.5f, 0.25f}, 10, "zonoid", 0.3f, 4, kExamplePoints,
                   ReadEnd::kComplete, Field::kDimension, 0, 0},
        RecordCase{"OneLine", "3 1 0.5 0.25 10 zonoid 0.3 4 0 0 0 1 0 0 0 1 0 0 0 1", 3, {1, 0.5f, 0.25f}, 10,
                   "zonoid", 0.3f, 4, kExamplePoints, ReadEnd::kComplete, Field::kDimension, 0, 0},
        RecordCase{"CrlfTabsAndBlankLines", "\r\n3\r\n\t1 0.5 0.25\r\n\r\n10\r\nzonoid\t0.3\r\n4\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n0 0 1",
                   3, {1, 0.5f, 0.25f}, 10, "zonoid", 0.3f, 4, kExamplePoints, ReadEnd::kComplete, Field::kDimension, 0, 0},
        RecordCase{"TrailingTokensAreNotRead", "1 2 3 manual 1 1 5 6 7 8", 1, {2}, 3, "manual", 1, 1, {{5}},
                   ReadEnd::kComplete, Field::kDimension, 0, 0},
        // Extraction ends a number where its characters do and reads the rest of the token as the
        // next field; the record holds that, and the token is recorded as malformed.
        RecordCase{"NumberRunsIntoWord", "2 1 1 10zonoid 0.5 1 3 4", 2, {1, 1}, 10, "zonoid", 0.5f, 1, {{3, 4}},
                   ReadEnd::kMalformed, Field::kRhs, 4, 1},
        RecordCase{"OnlyDimensionAndOneCoefficient", "3 1.5", 3, {1.5f, 1, 2}, kUnset, "", 1, 0, {},
                   ReadEnd::kEndOfFile, Field::kObjective, 3, 1},
        RecordCase{"EmptyFile", "", 3, {0, 1, 2}, kUnset, "", 1, 0, {}, ReadEnd::kEndOfFile, Field::kDimension, 1, 1},
        RecordCase{"EndsBeforeRegionParameter", "2 1 1\n3 manual\n", 2, {1, 1}, 3, "manual", 1, 0, {},
                   ReadEnd::kEndOfFile, Field::kRegionParam, 6, 3},
        RecordCase{"OnePointOfTwo", "2 1 1 5 zonoid 0.5 2\n1 2\n", 2, {1, 1}, 5, "zonoid", 0.5f, 2, {{1, 2}, {0, 0}},
                   ReadEnd::kEndOfFile, Field::kData, 10, 3},
        RecordCase{"EndsInsideAPoint", "2 1 1 5 zonoid 0.5 3\n1 2\n3", 2, {1, 1}, 5, "zonoid", 0.5f, 3,
                   {{1, 2}, {3, 0}, {0, 0}}, ReadEnd::kEndOfFile, Field::kData, 11, 3},
        // The malformed read stores zero; the entry after it keeps its index.
        RecordCase{"MalformedCoefficient", "3\n1 abc 2\n10 zonoid 0.3 1 0 0 0", 3, {1, 0, 2}, kUnset, "", 1, 0, {},
                   ReadEnd::kMalformed, Field::kObjective, 3, 2},
        RecordCase{"MalformedCount", "1 2 3 manual 1\nmany 5", 1, {2}, 3, "manual", 1, 0, {}, ReadEnd::kMalformed,
                   Field::kPointCount, 6, 2},
        // Extraction reads "0,5" as the number 0 followed by ",5"; the token "0,5" is the fault.
        RecordCase{"CommaDecimal", "2 0,5 1", 2, {0, 0}, kUnset, "", 1, 0, {}, ReadEnd::kMalformed, Field::kObjective, 2, 1},
        // "2.0" for d reads as 2 and leaves ".0" to the first coefficient, which shifts every field.
        RecordCase{"FractionForAnInteger", "2.0 1 1 1 zonoid 0.5 1 3 4", 2, {0, 1}, 1, "1", 0, 0, {}, ReadEnd::kMalformed,
                   Field::kDimension, 1, 1},
        RecordCase{"NotANumberWord", "2 nan 1", 2, {0, 1}, kUnset, "", 1, 0, {}, ReadEnd::kMalformed, Field::kObjective, 2, 1},
        RecordCase{"RealBeyondFloat", "2 1 1 1e40 zonoid", 2, {1, 1}, std::numeric_limits<float>::max(), "", 1, 0, {},
                   ReadEnd::kOutOfRange, Field::kRhs, 4, 1},
        RecordCase{"ZeroDimensionGivesPointsWithoutCoordinates", "0 4 manual 1 2 7", 0, {}, 4, "manual", 1, 2, {{}, {}},
                   ReadEnd::kComplete, Field::kDimension, 0, 0},
        RecordCase{"NegativeCountGivesNoPoints", "1 2 3 manual 1 -4 5", 1, {2}, 3, "manual", 1, -4, {},
                   ReadEnd::kComplete, Field::kDimension, 0, 0}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST(Reader, RecordsTheLineOfEveryField) {
    const InputAg record = ReceiveText(kExample);
    EXPECT_EQ(record.read_stop.field_lines, (std::array<long long, InputAg::kFieldCount>{1, 2, 3, 4, 4, 5, 6}));
}

TEST(Reader, KeepsTheFailingTokenShortened) {
    const InputAg record = ReceiveText("2 1 1 " + std::string(100, 'x'));
    EXPECT_EQ(record.read_stop.end, ReadEnd::kMalformed);
    // A token of 100 characters is cut to its first 40 and marked with dots.
    EXPECT_EQ(record.read_stop.text, std::string(40, 'x') + "...");
    EXPECT_EQ(ReceiveText("2 0,5 1").read_stop.text, "0,5") << "the whole token, not the rest after the number 0";
    EXPECT_EQ(ReceiveText("2 1 1 1 zonoid 0.5 4\n0x10 1").read_stop.text, "0x10");
}

TEST(Reader, JoinsThePathInTheCallersBuffer) {
    TempFolder folder;
    folder.Write("p.txt", kExample);
    std::string joined;
    const InputAg record = ReceiveFrom(folder, "p.txt", &joined);
    EXPECT_EQ(joined, folder.path().string() + "/p.txt");
    EXPECT_EQ(record.read_stop.path, joined);
}

TEST(Reader, MissingFileOrFolderLeavesTheDefaults) {
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "sub");
    for (const char* name : {"missing.txt", "sub"}) {
        SCOPED_TRACE(name);
        const InputAg record = ReceiveFrom(folder, name);
        EXPECT_EQ(record.dimension, 3);
        EXPECT_EQ(record.objective, (std::vector<float>{0, 1, 2}));
        EXPECT_TRUE(std::isnan(record.rhs));
        EXPECT_EQ(record.region_kind, "");
        EXPECT_EQ(record.region_param, 1.0f);
        EXPECT_EQ(record.point_count, 0);
        EXPECT_TRUE(record.data.empty());
    }
    // The record's values are the same for both names, so only read_stop tells a missing file from
    // a folder.
    EXPECT_EQ(ReceiveFrom(folder, "missing.txt").read_stop.end, ReadEnd::kCannotOpen);
    EXPECT_EQ(ReceiveFrom(folder, "missing.txt").read_stop.open_error, ENOENT);
    EXPECT_EQ(ReceiveFrom(folder, "sub").read_stop.end, ReadEnd::kFolder);
}

// A decimal comma and a thousands separator, as some locales have.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character with value 3, not the digit: groups of three digits.
    std::string do_grouping() const override { return "\3"; }
};

TEST(Reader, ReadsInTheClassicLocaleWhateverTheGlobalOne) {
    // The global locale is replaced before the read because new streams take it up when they are
    // constructed. The locale object owns the facet and deletes it.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const InputAg record = ReceiveText("2 0.5 1.25 1000.5 zonoid 0.5 1 1.5 2.5");
    // Restored before the expectations, so that their messages and later tests do not run under
    // the comma locale.
    std::locale::global(previous);
    EXPECT_EQ(record.read_stop.end, ReadEnd::kComplete);
    EXPECT_EQ(record.objective, (std::vector<float>{0.5f, 1.25f}));
    EXPECT_EQ(record.rhs, 1000.5f);
    EXPECT_EQ(Coordinates(record.data), (std::vector<std::vector<float>>{{1.5f, 2.5f}}));
}

// Counts numbers, not entries: a point of two coordinates uses two, so 32768 such points fit.
constexpr long long kPlaceholderBudget = 65536;

struct HugeCountCase {
    const char* name;
    std::string text;
    // A d too large for int is stored as INT_MAX, so that is the announced value for 99999999999.
    long long announced;        // the d or n the file announces
    // Eight numbers for points of two coordinates back four points; the failed read of the fifth
    // makes 5.
    long long read_entries;     // entries backed by the file, including the one whose read failed
    bool counts_points;         // n (data points) rather than d (objective entries)
    // A point without coordinates, as a negative d gives, still costs 1; otherwise such points
    // would escape the budget.
    long long placeholder_cost; // placeholder numbers per entry
};

void PrintTo(const HugeCountCase& c, std::ostream* os) { *os << c.name; }

class ReaderBound : public ::testing::TestWithParam<HugeCountCase> {};

// A short file that announces a huge d or n gives at most the budget of placeholders, and says how
// many it left out.
TEST_P(ReaderBound, MakesNoMorePlaceholdersThanTheBudget) {
    const HugeCountCase& c = GetParam();
    const InputAg record = ReceiveText(c.text);
    const long long made = c.counts_points ? static_cast<long long>(record.data.size())
                                            : static_cast<long long>(record.objective.size());
    // For BillionPointsGivenFour this is 5 + 65536 / 2 = 32773 points, which leaves 999967227
    // reported as not made.
    EXPECT_EQ(made, c.read_entries + kPlaceholderBudget / c.placeholder_cost);
    EXPECT_EQ(made + record.read_stop.placeholders_not_made, c.announced);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReaderBound,
    ::testing::Values(
        HugeCountCase{"BillionPointsGivenFour", "2 1 1 1 zonoid 0.5 1000000000 1 2 3 4 5 6 7 8", 1000000000, 5, true, 2},
        HugeCountCase{"HugeDimensionShortFile", "2000000000 1 2", 2000000000, 3, false, 1},
        HugeCountCase{"DimensionBeyondInt", "99999999999 1 2", INT_MAX, 0, false, 1},
        HugeCountCase{"NegativeDimensionWithManyPoints", "-3 1 manual 1 2000000000 1 2 3", 2000000000, 0, true, 1}),
    [](const ::testing::TestParamInfo<HugeCountCase>& info) { return std::string(info.param.name); });

// ReaderBound checks only how many entries this text gives; here the stop must also show that the
// stored d is not the number in the file.
TEST(Reader, DimensionBeyondIntIsOutOfRange) {
    const InputAg record = ReceiveText("99999999999 1 2");
    EXPECT_EQ(record.read_stop.end, ReadEnd::kOutOfRange);
    EXPECT_EQ(record.read_stop.field, Field::kDimension);
    EXPECT_EQ(record.read_stop.text, "99999999999");
}

}  // namespace

// Plain decimal coordinates are read without formatted extraction; every token must still end as
// formatted extraction leaves it: the same value, and the same fault where there is one. A non-zero
// number that single precision turns into 0 or a subnormal one is a fault too (out of range), though
// extraction takes it.
TEST(Reader, EveryCoordinateTokenReadsAsFormattedExtractionReadsIt) {
    // The mix covers signs, missing digits, exponents without digits, both ends of the float
    // range, and zeros that must not pass for underflow.
    const char* tokens[] = {"1.5",  "-0",      ".5",       "5.",     "+1.5",   "1e-45",  "1.17549435e-38", "3.4e38",
                            "1e39", "-3.5e39", "0.1e-1",   "1e",     "1.5.2",  "-",      "12345678901234", "7e-3",
                            "0x10", "2,5",     "1e+5",     "1E5",    "-1e-40", "inf",    "nan",            "00012",
                            "1e-200", "+1e-50", "0e-50",  "0.000",  "+2.5",   "+-1",    "1e5e",           "1.5e"};
    for (const char* token : tokens) {
        SCOPED_TRACE(token);
        // With d = 1 and two points, the token is the whole first point and 4 the second. A
        // well-formed token therefore lets the read complete.
        const InputAg record = ReceiveText(std::string("1\n1\n1\nzonoid 0.5\n2\n") + token + " 4\n");
        std::istringstream in(std::string(token) + " 4");
        in.imbue(std::locale::classic());
        float expected = 0.0f;
        in >> expected;
        // True also for overflow, since extraction fails there, and for a number that ends inside
        // its token: "1.5.2" gives 1.5 and leaves ".2".
        const bool malformed = in.fail() || !(in.eof() || std::isspace(in.peek()));
        const std::string text = token;
        // A zero result counts as too small only if a non-zero digit stands before the exponent.
        // In "1e-200" the 1 comes before the e; in "0e-50" the first such digit is the 5 after it;
        // "0.000" has neither, and two equal npos values compare false.
        const bool too_small = !malformed && (std::fpclassify(expected) == FP_SUBNORMAL ||
                                              (expected == 0.0f && text.find_first_of("123456789") < text.find_first_of("eE")));
        ASSERT_FALSE(record.data.empty());
        // Compares bits, because == would take -0 and 0 for the same value.
        EXPECT_EQ(std::memcmp(&record.data[0].coordinates[0], &expected, sizeof expected), 0)
            << record.data[0].coordinates[0] << " against " << expected;
        // An overflowing token need only end in some fault here; the kind of fault is checked just
        // for the tokens that are too small.
        EXPECT_EQ(record.read_stop.end != InputAg::ReadEnd::kComplete, malformed || too_small);
        if (too_small) {
            EXPECT_EQ(record.read_stop.end, InputAg::ReadEnd::kOutOfRange);
        }
    }
}
