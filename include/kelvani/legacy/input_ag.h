// The problem record of one run: what the problem file holds, and where reading it stopped.
//
// Kept as it is for hosts of the exported C++ interface and not extended (README.md beside this file);
// new hosts use kelvani/kelvani.h.
#pragma once

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "kelvani/export.h"
#include "kelvani/legacy/point.h"

class ResultAg;

class KELVANI_API InputAg {
public:
    // The fields of the problem file, in file order.
    enum class Field { kDimension, kObjective, kRhs, kRegionKind, kRegionParam, kPointCount, kData };
    static constexpr int kFieldCount = 7;

    // How reading the problem file ended.
    enum class ReadEnd {
        kComplete,    // every field was read
        kCannotOpen,  // the file could not be opened; `open_error` holds the errno
        kFolder,      // the path names a folder
        kEndOfFile,   // the file ended where the token of `field` was due
        kMalformed,   // the token `text` is not a value of the field's type
        kOutOfRange,  // the token `text` is a number beyond the range of the field's type
    };

    // Where Receive stopped reading. Kept beside the fields, which hold what formatted extraction left
    // in them, so that a record the file did not fill can be refused with a message naming the place.
    struct ReadStop {
        ReadEnd end = ReadEnd::kComplete;
        std::string path;                 // the joined path that was opened
        int open_error = 0;               // errno of a failed open
        Field field = Field::kDimension;  // the field whose read failed
        long long entry = 0;              // the objective entry or data point (from 0) whose read failed
        long long coordinate = 0;         // the coordinate (from 0) of that data point
        long long token = 0;              // number (from 1) of the token that failed or was missing
        long long line = 0;               // line where that token starts, or where the file ended
        std::string text;                 // the failing token; its first 40 bytes and "..." if longer
        // The line of each field's first token, indexed by Field; 0 for fields not reached.
        std::array<long long, kFieldCount> field_lines{};
        // Objective entries and data points that a failed read would have filled with placeholders
        // (index values, zero points) but that were not made, to keep a short file that announces a
        // huge d or n from exhausting memory.
        long long placeholders_not_made = 0;
    };

    // Joins the path in place (`folder` followed by `file_name`, with strcat: the buffer of `folder`
    // needs room for both texts), reads the problem file into the fields with formatted extraction in
    // the classic locale, and records in `read_stop` where reading ended. Fields whose reads failed
    // keep what extraction left; an objective entry not read holds its index, and data points not read
    // are zero, up to a budget of 65536 placeholder numbers. Returns 0.
    int Receive(char* file_name, char* folder);

    // Builds the engine on the record, runs the timed solve and returns the solution list: the optimal
    // x, or d copies of -11 (unlimited) or -22 (no solution). Replaces `data` and `centre` by the
    // engine's and, for an optimum, fills result->facets (with their corners when d = 3). Throws
    // kelvani::Error when the region is not defined for the record or the solve cannot be certified.
    std::vector<float> ProcessData(ResultAg* result);

    int dimension = 3;
    std::vector<Point> data;
    Point centre;
    std::vector<float> objective;
    // NaN until the file supplies it.
    float rhs = std::numeric_limits<float>::quiet_NaN();
    std::string region_kind;
    float region_param = 1.0f;
    int point_count = 0;
    std::vector<float> weights;

    // Passes of the facet walk in the latest ProcessData.
    int passes = 0;
    ReadStop read_stop;
};
