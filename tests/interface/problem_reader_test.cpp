// The problem file's reader against formatted extraction itself: a reference that reads the file with
// `>>` from a stream, field after field, as the file format is defined, counting tokens and lines.
// Large files are read in chunks side by side; their values and first fault (field, token, line, the
// token itself) must be the reference's wherever the fault lies, for any thread count, and reading on
// after it (the exported record's reading) must leave what extraction leaves.
#include <fcntl.h>
#include <unistd.h>

#include <tbb/task_arena.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/common/solve_limits.h"
#include "interface/files/problem_fault.h"
#include "interface/files/problem_reader.h"
#include "kelvani/legacy/input_ag.h"
#include "support/temp_folder.h"

namespace {

using kelvani::AfterFault;
using kelvani::ProblemField;
using kelvani::ProblemRead;
using kelvani::ReadEnd;
using kelvani::testing::TempFolder;

// ---- The reference: formatted extraction, one field after another ----

struct Reference {
    int d = 3;
    std::vector<float> objective;
    float rhs = std::nanf("");
    std::string kind;
    float alpha = 1.0f;
    int n = 0;
    std::vector<float> points;  // the points made, d coordinates each
    long long points_made = 0;
    ReadEnd end = ReadEnd::kComplete;
    ProblemField field = ProblemField::kDimension;
    long long entry = 0, coordinate = 0, token = 0, line = 0;
    std::string text;
};

bool IsBlankByte(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads `text` as the format defines it: every field by `>>` in the classic locale, the stream's
// state never looked at, so that after a failure later fields keep their values; the first fault is
// noted (a failed read, a number ending inside its token, a non-zero number that single precision
// turns into 0 or a subnormal one). Placeholders after a failure stop at 65536 numbers.
class ReferenceReader {
public:
    explicit ReferenceReader(const std::string& text) : text_(text), in_(text) { in_.imbue(std::locale::classic()); }

    Reference Read() {
        Reference r;
        Field(r.d, ProblemField::kDimension, r);
        long long room = 65536;
        for (int i = 0; i < r.d; ++i) {
            if (in_.fail() && room-- <= 0) break;
            r.objective.push_back(static_cast<float>(i));
            Field(r.objective.back(), ProblemField::kObjective, r, i);
        }
        Field(r.rhs, ProblemField::kRhs, r);
        Field(r.kind, ProblemField::kRegionKind, r);
        Field(r.alpha, ProblemField::kRegionParam, r);
        Field(r.n, ProblemField::kPointCount, r);
        const long long cost = std::max(r.d, 1);
        for (int j = 0; j < r.n; ++j) {
            if (in_.fail() || r.d < 1) {
                if (cost > room) break;
                room -= cost;
            }
            for (int k = 0; k < r.d; ++k) {
                r.points.push_back(0.0f);
                Field(r.points.back(), ProblemField::kData, r, j, k);
            }
            ++r.points_made;
        }
        return r;
    }

private:
    template <typename T>
    void Field(T& target, ProblemField field, Reference& r, long long entry = 0, long long coordinate = 0) {
        if (in_.fail()) return;
        while (in_.peek() != EOF && IsBlankByte(in_.peek())) {
            if (in_.get() == '\n') ++line_;
        }
        ++token_;
        if (in_.peek() == EOF) {
            in_ >> target;
            Note(r, ReadEnd::kEndOfFile, field, entry, coordinate, "");
            return;
        }
        const std::streampos start = in_.tellg();
        std::string token;
        for (auto at = static_cast<std::size_t>(start); at < text_.size() && !IsBlankByte(text_[at]); ++at) {
            token.push_back(text_[at]);
        }
        const std::string shown = token.size() > 40 ? token.substr(0, 40) + "..." : token;
        in_ >> target;
        if constexpr (!std::is_same_v<T, std::string>) {
            if (in_.fail()) {
                const bool range = std::is_same_v<T, int>
                                       ? (target == std::numeric_limits<int>::max() || target == std::numeric_limits<int>::min())
                                       : std::fabs(static_cast<double>(target)) == std::numeric_limits<float>::max();
                Note(r, range ? ReadEnd::kOutOfRange : ReadEnd::kMalformed, field, entry, coordinate, shown);
            } else if (!in_.eof() && !IsBlankByte(in_.peek())) {
                Note(r, ReadEnd::kMalformed, field, entry, coordinate, shown);
            } else if constexpr (std::is_same_v<T, float>) {
                const bool non_zero = token.find_first_of("123456789") < token.find_first_of("eE");
                if (std::fpclassify(target) == FP_SUBNORMAL || (target == 0.0f && non_zero)) {
                    Note(r, ReadEnd::kTooSmall, field, entry, coordinate, shown);
                }
            }
        }
    }

    void Note(Reference& r, ReadEnd end, ProblemField field, long long entry, long long coordinate, std::string text) {
        if (r.end != ReadEnd::kComplete) return;
        r.end = end;
        r.field = field;
        r.entry = entry;
        r.coordinate = coordinate;
        r.token = token_;
        r.line = line_;
        r.text = std::move(text);
    }

    const std::string& text_;
    std::istringstream in_;
    long long token_ = 0;
    long long line_ = 1;
};

// ---- The reader as the entries run it ----

ProblemRead ReadFile(const std::string& path, AfterFault after, int threads = 0) {
    ProblemRead problem;
    problem.stop.path = path;
    kelvani::SolveLimits unlimited;
    auto read = [&] { kelvani::ReadProblemFile(problem, unlimited, after); };
    if (threads > 0) {
        tbb::task_arena(threads).execute(read);
    } else {
        read();
    }
    return problem;
}

InputAg Received(const std::string& folder, const std::string& name) {
    std::string file_name = name;
    std::vector<char> buffer(folder.begin(), folder.end());
    buffer.resize(folder.size() + name.size() + 1, '\0');
    InputAg record;
    record.Receive(file_name.data(), buffer.data());
    return record;
}

// The stop the file entry's reading records is the reference's first fault.
void ExpectSameStop(const kelvani::ReadStop& stop, const Reference& r) {
    EXPECT_EQ(stop.end, r.end);
    if (r.end == ReadEnd::kComplete) return;
    EXPECT_EQ(stop.field, r.field);
    EXPECT_EQ(stop.entry, r.entry);
    EXPECT_EQ(stop.coordinate, r.coordinate);
    EXPECT_EQ(stop.token, r.token);
    EXPECT_EQ(stop.line, r.line);
    EXPECT_EQ(stop.text, r.text);
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The exported record reads on as extraction does: every field and point the reference holds.
void ExpectSameRecord(const InputAg& record, const Reference& r) {
    EXPECT_EQ(record.dimension, r.d);
    EXPECT_EQ(record.objective, r.objective);
    EXPECT_TRUE(SameBits(record.rhs, r.rhs)) << record.rhs << " against " << r.rhs;
    EXPECT_EQ(record.region_kind, r.kind);
    EXPECT_EQ(record.region_param, r.alpha);
    EXPECT_EQ(record.point_count, r.n);
    ASSERT_EQ(static_cast<long long>(record.data.size()), r.points_made);
    const std::size_t d = r.d > 0 ? static_cast<std::size_t>(r.d) : 0;
    std::size_t differing = 0;
    for (std::size_t j = 0; j < record.data.size(); ++j) {
        for (std::size_t k = 0; k < d; ++k) differing += !SameBits(record.data[j].coordinates[k], r.points[j * d + k]);
    }
    EXPECT_EQ(differing, 0u);
}

// A problem in three dimensions whose data run to `points` lines of varied numbers (plain decimals,
// exponents, signs, CRLF and tab separators), about 30 bytes a point.
std::string LargeProblem(int points, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(-1e3, 1e3);
    std::string text = "3\n1 2 3\n1\nzonoid 0.5\n" + std::to_string(points) + "\n";
    const char* formats[] = {"%.6f", "%.9g", "%g", "%.3e", "%+.4f"};
    const char* separators[] = {" ", "\t", "  "};
    for (int j = 0; j < points; ++j) {
        for (int k = 0; k < 3; ++k) {
            char number[40];
            std::snprintf(number, sizeof number, formats[generator() % 5], value(generator));
            text += number;
            text += k < 2 ? separators[generator() % 3] : (generator() % 4 == 0 ? "\r\n" : "\n");
        }
    }
    return text;
}

// Replaces the token that begins at or after `at` by `replacement`.
std::string WithTokenReplaced(std::string text, std::size_t at, const std::string& replacement) {
    while (at < text.size() && IsBlankByte(text[at])) ++at;
    while (at > 0 && !IsBlankByte(text[at - 1])) --at;
    std::size_t end = at;
    while (end < text.size() && !IsBlankByte(text[end])) ++end;
    return text.replace(at, end - at, replacement);
}

constexpr std::size_t kChunk = std::size_t{1} << 20;

class LargeFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() { text_ = new std::string(LargeProblem(110000, 7)); }
    static void TearDownTestSuite() { delete text_; }

    std::string Write(const std::string& text) { return folder_.Write("p.txt", text).string(); }

    static std::string* text_;  // about 3.3 MB: four chunks
    TempFolder folder_;
};

std::string* LargeFile::text_ = nullptr;

TEST_F(LargeFile, HoldsEveryValueAsExtractionReadsItForAnyThreadCount) {
    ASSERT_GT(text_->size(), 3 * kChunk);
    const std::string path = Write(*text_);
    const Reference r = ReferenceReader(*text_).Read();
    ASSERT_EQ(r.end, ReadEnd::kComplete);
    for (const int threads : {1, 4, 0}) {
        SCOPED_TRACE(threads);
        const ProblemRead problem = ReadFile(path, AfterFault::kStop, threads);
        EXPECT_EQ(problem.stop.end, ReadEnd::kComplete);
        EXPECT_EQ(kelvani::ProblemFault(problem), "");
        ASSERT_EQ(problem.points.size(), r.points.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < r.points.size(); ++i) {
            differing += !SameBits(static_cast<float>(problem.points[i]), r.points[i]) ||
                         problem.points[i] != static_cast<double>(r.points[i]);
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_EQ(problem.objective, (std::vector<double>{1, 2, 3}));
        EXPECT_EQ(problem.alpha, 0.5f);
    }
}

// Faults of every kind planted at the chunks' edges and between them, in tokens that run across an
// edge and in tokens that begin right at one; and files cut short there.
TEST_F(LargeFile, RecordsTheFirstFaultWhereExtractionFindsIt) {
    const std::vector<std::string> faults = {"x", "1.5x", "0x10", "1e-50", "-1e-41", "1e40", "nan", std::string(50, '7') + "q"};
    std::vector<std::size_t> places = {200};
    for (std::size_t edge = kChunk; edge < text_->size(); edge += kChunk) {
        for (const std::size_t offset : {edge - 1, edge, edge + 1, edge + 3}) places.push_back(offset);
    }
    int checked = 0;
    for (std::size_t p = 0; p < places.size(); ++p) {
        const std::string& fault = faults[p % faults.size()];
        for (const bool cut : {false, true}) {
            SCOPED_TRACE(std::to_string(places[p]) + (cut ? " cut" : " " + fault));
            const std::string text = cut ? text_->substr(0, places[p]) : WithTokenReplaced(*text_, places[p], fault);
            const std::string path = Write(text);
            const Reference r = ReferenceReader(text).Read();
            ASSERT_NE(r.end, ReadEnd::kComplete);
            ExpectSameStop(ReadFile(path, AfterFault::kStop, 1).stop, r);
            ExpectSameStop(ReadFile(path, AfterFault::kStop).stop, r);
            ExpectSameRecord(Received(folder_.path().string() + "/", "p.txt"), r);
            ++checked;
        }
    }
    EXPECT_GE(checked, 20);
}

TEST_F(LargeFile, IgnoresWhatFollowsTheLastPoint) {
    const std::string path = Write(*text_ + "\ntrailing words and 1e-99 and " + std::string(3 * kChunk, 'z'));
    const ProblemRead problem = ReadFile(path, AfterFault::kStop);
    EXPECT_EQ(problem.stop.end, ReadEnd::kComplete);
    EXPECT_EQ(problem.points.size(), 3u * 110000u);
}

// Small files through the same reading: faults in the leading fields, and the exported record.
TEST(ProblemReader, AgreesWithExtractionOnSmallFiles) {
    const std::string files[] = {"3\n1 0.5 0.25\n10\nzonoid 0.3\n4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n",
                                 "2.0 1 1 1 zonoid 0.5 1 3 4",
                                 "2 1 1 10zonoid 0.5 1 3 4",
                                 "3 1.5",
                                 "2 1 1 5 zonoid 0.5 3\n1 2\n3",
                                 "2 1e-200 1 5 zonoid 0.5 1 1 1",
                                 "2 1 1 5 zonoid 0.5 2 1 1e-45 3 4",
                                 "2 1 1 5 zonoid 0.5 2 1 0x10 3 4",
                                 "2 1 1 5 zonoid 0.5 2 1 -1e+200 3 4",
                                 "1 2 3 manual 1 -4 5",
                                 "-3 1 manual 1 2000000000 1 2 3",
                                 "2 1 1 1 zonoid 0.5 1000000000 1 2 3 4 5 6 7 8",
                                 "0 4 manual 1 2 7",
                                 "+2 +1 -1 +.5 zonoid +0.5 +1 +1 1.5e+2"};
    TempFolder folder;
    for (const std::string& text : files) {
        SCOPED_TRACE(text);
        const std::string path = folder.Write("p.txt", text).string();
        const Reference r = ReferenceReader(text).Read();
        ExpectSameStop(ReadFile(path, AfterFault::kStop).stop, r);
        ExpectSameRecord(Received(folder.path().string() + "/", "p.txt"), r);
    }
}

// A file that cannot be a problem is refused from its head: a sparse file of 2 GB of NUL bytes, under
// a memory limit of 1 MB that reading it whole would pass.
TEST(ProblemReader, RefusesBinaryDataWithoutReadingItWhole) {
    TempFolder folder;
    const std::string path = (folder.path() / "zeros").string();
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{2} << 30), 0);
    close(fd);
    kelvani::LimitSettings settings;
    settings.memory_limit_bytes = 1 << 20;
    kelvani::SolveLimits limits(settings);
    ProblemRead problem;
    problem.stop.path = path;
    kelvani::ReadProblemFile(problem, limits, AfterFault::kStop);
    EXPECT_EQ(problem.stop.end, ReadEnd::kMalformed);
    std::string nuls;
    for (int i = 0; i < 40; ++i) nuls += "\\x00";
    EXPECT_EQ(kelvani::ProblemFault(problem), "problem file '" + path +
                                                  "', line 1, token 1: expected d, the dimension (an integer), found '" +
                                                  nuls + "...'");
    // A file of text is read whole: the same limit stops it.
    folder.Write("text", "3 " + std::string(2 << 20, ' '));
    ProblemRead text;
    text.stop.path = (folder.path() / "text").string();
    EXPECT_THROW(kelvani::ReadProblemFile(text, limits, AfterFault::kStop), kelvani::SolveStopped);
}

// The limits are asked while a large file is read: a cancel that comes while the points are read
// stops the reading.
TEST(ProblemReader, StopsWhenTheCallerCancels) {
    TempFolder folder;
    const std::string path = folder.Write("p.txt", LargeProblem(200000, 3)).string();
    int asked = 0;
    kelvani::LimitSettings settings;
    settings.cancel = [&asked] { return ++asked > 3; };
    kelvani::SolveLimits limits(settings);
    ProblemRead problem;
    problem.stop.path = path;
    try {
        kelvani::ReadProblemFile(problem, limits, AfterFault::kStop);
        ADD_FAILURE() << "reading was not stopped";
    } catch (const kelvani::SolveStopped& stop) {
        EXPECT_EQ(stop.reason(), kelvani::StopReason::kCancelled);
    }
    EXPECT_GT(asked, 3);
}

}  // namespace
