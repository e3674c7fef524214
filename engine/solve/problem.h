// One problem, as every entry hands it to the solve: minimise c . x subject to a . x >= b for every a
// in the trimmed region D of n data points, the hull of their weighted means over all orderings.
#pragma once

#include <string>
#include <vector>

#include "engine/region/exact_weights.h"
#include "engine/region/region_check.h"

namespace kelvani {

// Which part of the problem a refusal is about, so that an entry can say where that part stands (the
// file entry names the line of the problem file).
enum class ProblemPart { kWhole, kObjective };

struct Problem {
    int dimension = 0;              // d
    std::vector<double> objective;  // c, d entries
    double rhs = 0.0;               // b
    std::string region_kind;
    // alpha in the precision its entry took it in: the problem file's single precision, the in-memory
    // entry's double. The kind's discrete choices (ECH's order 1/alpha, say) are made in it.
    RegionAlpha alpha = 0.0;
    // How a region word that names no kind is taken: refused, or weighted like "zonoid" (the file
    // entry, as problem files have always been read).
    KindWords kind_words = KindWords::kStrict;
    int point_count = 0;  // n
    // n points of d coordinates, point after point, read in place: the entry's array, which must
    // outlive the solve.
    const double* points = nullptr;
    // "general" only: the caller's n weights, in any order, as given.
    std::vector<double> weights;
    // Whether every number already is a single-precision value (a problem file's): the walk then
    // takes them as they are instead of rounding a copy.
    bool single_precision = false;
};

}  // namespace kelvani
