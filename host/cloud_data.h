// The data the pictures are drawn from: a problem file as the library read it, or a plain table of
// points.
#pragma once

#include <string>
#include <vector>

namespace kelvani::host {

struct Cloud {
    int dimension = 0;
    // Point after point.
    std::vector<double> points;

    int size() const { return dimension > 0 ? static_cast<int>(points.size() / static_cast<std::size_t>(dimension)) : 0; }
};

struct ProblemData {
    std::vector<double> objective;
    double rhs = 0.0;
    std::string region_kind;
    double region_param = 0.0;
    // The points as the library read them: single-precision values, held exactly.
    Cloud cloud;
};

// True when the file at `path` begins like a problem file: d, d numbers, a number, then a word.
bool LooksLikeProblemFile(const std::string& path);

// A table of points, one a line, the numbers separated by blanks or commas; empty lines and lines
// beginning with '#' are skipped. Throws kelvani::Error naming the line when a number is malformed or
// a line has another count of numbers than the first.
Cloud ReadPointTable(const std::string& path);

}  // namespace kelvani::host
