// A problem file read once, held as the solve takes it: the points in one flat array, the problem that
// views them, and what an entry needs to name places in the file.
#pragma once

#include <string>
#include <vector>

#include "engine/common/solve_limits.h"
#include "engine/solve/problem.h"

namespace kelvani {

struct FileProblem {
    FileProblem() = default;
    // `problem` views `points`, whose storage a move keeps and a copy would not.
    FileProblem(const FileProblem&) = delete;
    FileProblem& operator=(const FileProblem&) = delete;
    FileProblem(FileProblem&&) = default;
    FileProblem& operator=(FileProblem&&) = default;

    std::vector<double> points;  // n * d single-precision values, point after point, in file order
    Problem problem;             // alpha as the float it was read as; an unknown word weighted like zonoid
    float alpha = 0.0f;
    // "problem file 'PATH', line L: ", the place of the objective's first token, for messages about c.
    std::string objective_place;
};

// What reading a problem file gave: the problem, or why there is none (the reader's one-line message,
// which names the file and the place in it).
struct FileRead {
    FileProblem problem;
    std::string fault;
    bool ok() const { return fault.empty(); }
};

// Reads the problem file at `path` as the file entry reads it (formatted extraction in the classic
// locale, single precision). Claims its memory from `limits` and polls them as it reads
// (SolveStopped); throws std::bad_alloc when memory runs out.
FileRead ReadFileProblem(const std::string& path, SolveLimits& limits);

}  // namespace kelvani
