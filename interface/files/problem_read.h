// A problem file as read: the problem's numbers, held once (the data points in one array), and where
// reading stopped when the file does not hold a whole problem.
//
// The file is whitespace-separated tokens in this order: d; the d entries of c; b; the region kind (a
// word); alpha; n; the n * d coordinates of the points, one point after another. Numbers read as
// formatted extraction in the classic locale reads an int and a float; each real is kept as that
// float, widened to double.
#pragma once

#include <array>
#include <limits>
#include <string>
#include <vector>

namespace kelvani {

// The fields of a problem file, in file order.
enum class ProblemField { kDimension, kObjective, kRhs, kRegionKind, kRegionParam, kPointCount, kData };
inline constexpr int kProblemFieldCount = 7;

// How reading a problem file ended.
enum class ReadEnd {
    kComplete,       // every field was read
    kCannotOpen,     // the file could not be opened; `open_error` holds the errno
    kFolder,         // the path names a folder
    kNotRegularFile, // the path names a FIFO, a device or a socket (`text` says which): not read
    kUnreadable,     // reading the opened file failed; `open_error` holds the errno
    kChanged,        // the file changed (size, time or contents' length) while it was read
    kEndOfFile,      // the file ended where the token of `field` was due
    kMalformed,      // the token `text` is not a value of the field's type
    kOutOfRange,     // the token `text` is a number beyond the range of the field's type
    kTooSmall,       // the token `text` is a non-zero number that single precision turns into 0 or a
                     // subnormal number (`value`)
};

// Where reading stopped: the first fault, with its field, place and token.
struct ReadStop {
    ReadEnd end = ReadEnd::kComplete;
    std::string path;                        // the file's path
    int open_error = 0;                      // errno of a failed open or read
    ProblemField field = ProblemField::kDimension;  // the field whose read failed
    long long entry = 0;       // the objective entry or data point (from 0) whose read failed
    long long coordinate = 0;  // the coordinate (from 0) of that data point
    long long token = 0;       // number (from 1) of the token that failed or was missing
    long long line = 0;        // line where that token starts, or where the file ended
    std::string text;          // the failing token; its first 40 bytes and "..." if longer
    float value = 0.0f;        // kTooSmall: what single precision makes of the token
    // The line of each field's first token, indexed by ProblemField; 0 for fields not reached.
    std::array<long long, kProblemFieldCount> field_lines{};
    // Objective entries and data points that the placeholders after a fault (read on as extraction
    // does) would have filled but that were not made: a short file that announces a huge d or n
    // does not exhaust memory.
    long long placeholders_not_made = 0;
};

struct ProblemRead {
    int d = 3;
    std::vector<double> objective;  // c, d entries
    double rhs = std::numeric_limits<double>::quiet_NaN();  // b; NaN until the file gives it
    std::string kind;
    float alpha = 1.0f;  // as read, in single precision: the kinds' discrete choices are made in it
    int n = 0;
    // The points one after another, d coordinates each: n * d numbers when the file holds the whole
    // problem.
    std::vector<double> points;
    // How many points `points` stands for (after a fault, read on: those made, placeholders
    // included; for d < 1, points without coordinates).
    long long points_held = 0;
    ReadStop stop;
};

}  // namespace kelvani
