// The file entry's solve of a problem file it has read: the one solve, its readings published to the
// exported variables, and the outcome written as the report and, for three-dimensional problems, the
// 3-D files into the current working folder.
#pragma once

#include <string>

#include "engine/common/solve_limits.h"
#include "engine/solve/outcome.h"
#include "engine/solve/solve_parameters.h"
#include "interface/file_problem.h"

namespace kelvani {

struct FileSolve {
    // Write the report and the 3-D files (the error report when the solve did not end solved).
    bool write_files = true;
    // Refuse a region word that names no kind, as the in-memory entry does.
    bool strict_kind = false;
    // Keep the facets around an optimum and their corners in the outcome (the 3-D files keep them
    // anyway).
    bool keep_facets = false;
    bool keep_corners = false;
};

// How a run of the file entry ended: its KelvaniReturnCode and, for any other than KELVANI_SOLVED,
// what went wrong (the report's error line, without "Error: ").
struct FileRun {
    int code = 0;
    std::string message;
};

// Solves `read` with `parameters` as `how` says, stopping as `limits` say, with its outcome in
// `outcome`.
FileRun SolveFileProblem(const FileProblem& read, const SolveParameters& parameters, const FileSolve& how,
                         SolveLimits& limits, Outcome& outcome);

// Replaces the report by the error line `message` and gives the code to return: `code` itself, or
// KELVANI_REPORT_UNWRITABLE when not even the error line can be written completely. A report left
// partly written is then removed, so that no report found afterwards is taken for this call's (a
// folder or link of the report's name is left alone).
int RefuseInReport(int code, const std::string& message) noexcept;

}  // namespace kelvani
