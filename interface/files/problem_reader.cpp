// The fields in file order: d, c, b, the kind, alpha, n, then the points. The coordinates go to the
// side-by-side reading from the first one on; where it stops short (a token that is not one whole
// number, or the end of the text), the cursor takes over at that token, so that the fault is recorded
// exactly as a reading from the start records it and, reading on, the rest of the points are as
// extraction leaves them.

#include "interface/files/problem_reader.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "interface/files/coordinate_chunks.h"
#include "interface/files/number_token.h"
#include "interface/files/problem_text.h"

namespace kelvani {
namespace {

// The head read before the rest of the file.
constexpr std::size_t kHeadBytes = std::size_t{1} << 16;
// Fields read one at a time between two polls of the limits.
constexpr long long kReadsBetweenPolls = 1 << 16;
// How many placeholder numbers reading on after a fault may make: objective entries left at their
// index and zero coordinates, and one for each point without coordinates (d < 1).
constexpr long long kPlaceholderBudget = 1 << 16;

// The placeholders reading on may still make; none when reading stops at the first fault.
class Placeholders {
public:
    Placeholders(AfterFault after, ReadStop& stop)
        : reading_on_(after == AfterFault::kReadOn), room_(reading_on_ ? kPlaceholderBudget : 0), stop_(stop) {}

    // Takes `count` placeholders when there is room for them; otherwise reading on counts the `left`
    // entries it cannot make.
    bool Take(long long count, long long left) {
        if (count <= room_) {
            room_ -= count;
            return true;
        }
        if (reading_on_) stop_.placeholders_not_made += left;
        return false;
    }

private:
    bool reading_on_;
    long long room_;
    ReadStop& stop_;
};

bool CanBeginInteger(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-'; }

// Whether the head shows a first token that cannot begin an integer, so that reading d fails on it
// whatever follows; the fault is then recorded from the head. False when the head holds blanks only,
// or when the token's shown part may run on past it.
bool RefusedFromHead(const char* begin, const char* end, ProblemRead& problem) {
    const char* first = std::find_if_not(begin, end, IsBlank);
    if (first == end || CanBeginInteger(*first)) return false;
    if (std::find_if(first, end, IsBlank) == end && end - first <= kTokenExcerpt) return false;
    FieldCursor cursor(begin, end, problem.stop, AfterFault::kStop);
    cursor.ReadInteger(problem.d, ProblemField::kDimension);
    return true;
}

void ReadObjective(FieldCursor& cursor, ProblemRead& problem, Placeholders& placeholders, SolveLimits& limits) {
    const int d = problem.d;
    if (d < 1) return;
    const auto most = std::min<std::size_t>(static_cast<std::size_t>(d),
                                            static_cast<std::size_t>(cursor.end() - cursor.position()) / 2 + 1);
    limits.Claim(BytesOf(most, sizeof(double)), "the objective vector");
    for (int i = 0; i < d; ++i) {
        if (cursor.Stopped() && !placeholders.Take(1, d - i)) return;
        if (i % kReadsBetweenPolls == 0) limits.Poll();
        float entry = static_cast<float>(i);
        cursor.ReadReal(entry, ProblemField::kObjective, i);
        problem.objective.push_back(entry);
    }
}

// The points one field at a time from coordinate `k` of point `j` on; `begun` when that point was
// begun before any fault, by the side-by-side reading. A point begun before a fault is made whole;
// after it, and for points without coordinates (d < 1), each point is a placeholder.
void ReadPointsOn(FieldCursor& cursor, ProblemRead& problem, Placeholders& placeholders, SolveLimits& limits,
                  long long j, int k, bool begun) {
    const int d = problem.d;
    const long long n = problem.n;
    const long long cost = std::max(d, 1);
    const auto stride = static_cast<std::size_t>(std::max(d, 0));
    for (; j < n; ++j, k = 0, begun = false) {
        if (!begun && (cursor.Stopped() || d < 1) && !placeholders.Take(cost, n - j)) return;
        if (j % kReadsBetweenPolls == 0) limits.Poll();
        problem.points.resize(static_cast<std::size_t>(j + 1) * stride);
        for (; k < d; ++k) {
            double& coordinate = problem.points[static_cast<std::size_t>(j) * stride + static_cast<std::size_t>(k)];
            float value = static_cast<float>(coordinate);
            cursor.ReadReal(value, ProblemField::kData, j, k);
            coordinate = value;
        }
        problem.points_held = j + 1;
    }
}

// The points; `text` is released once a reading of every point shows that it is not read again, before
// the points are widened into their array.
void ReadPoints(FieldCursor& cursor, ProblemRead& problem, Placeholders& placeholders, SolveLimits& limits,
                ProblemText& text) {
    const int d = problem.d;
    const long long n = problem.n;
    if (n < 1) return;
    if (d < 1 || cursor.Stopped()) {
        ReadPointsOn(cursor, problem, placeholders, limits, 0, 0, false);
        return;
    }
    cursor.SkipToField(ProblemField::kData);
    CoordinateRead read = ReadCoordinates(cursor.position(), cursor.end(), cursor.line(), n * d, limits);
    const bool complete = read.complete;
    const char* resume = read.resume;
    const long long line = read.line;
    if (complete) text.Release();
    problem.points = JoinedCoordinates(std::move(read), limits);
    const auto taken = static_cast<long long>(problem.points.size());
    problem.points_held = taken / d;
    if (complete) return;
    cursor.Resume(resume, line, cursor.tokens() + taken);
    ReadPointsOn(cursor, problem, placeholders, limits, taken / d, static_cast<int>(taken % d), true);
}

// Reads the file's text whole, unless it cannot be read or its head already refuses it.
bool ReadText(ProblemText& text, ProblemRead& problem, SolveLimits& limits) {
    if (!text.ReadHead(kHeadBytes, limits)) return false;
    if (!text.whole() && RefusedFromHead(text.begin(), text.end(), problem)) return false;
    return text.ReadRest(limits);
}

}  // namespace

void ReadProblemFile(ProblemRead& problem, SolveLimits& limits, AfterFault after) {
    ReadStop fresh;
    fresh.path = std::move(problem.stop.path);
    problem.stop = std::move(fresh);
    ProblemText text(problem.stop);
    const bool readable = ReadText(text, problem, limits);
    if (!readable && after == AfterFault::kStop) return;

    // Reading on from a file that could not be read is reading from a failed stream: every field
    // keeps its value, and the lists are placeholders.
    FieldCursor cursor(text.begin(), text.end(), problem.stop, after);
    if (!readable) cursor.Fail();
    Placeholders placeholders(after, problem.stop);
    cursor.ReadInteger(problem.d, ProblemField::kDimension);
    ReadObjective(cursor, problem, placeholders, limits);
    float rhs = static_cast<float>(problem.rhs);
    cursor.ReadReal(rhs, ProblemField::kRhs);
    problem.rhs = rhs;
    cursor.ReadWord(problem.kind, ProblemField::kRegionKind);
    cursor.ReadReal(problem.alpha, ProblemField::kRegionParam);
    cursor.ReadInteger(problem.n, ProblemField::kPointCount);
    if (after == AfterFault::kStop && (cursor.Stopped() || problem.d < 1)) return;
    ReadPoints(cursor, problem, placeholders, limits, text);
}

}  // namespace kelvani
