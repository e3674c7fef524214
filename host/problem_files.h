// The problem files of one `kelvani solve`: where the library reads each and where its report and
// visualisation files go. "-" stands for standard input, which is copied into the problem's output
// folder as "problem-stdin.txt": the library reads a named file, and the picture of the solve, drawn
// later from the problem, needs it to stay.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/standard_input_copy.h"

namespace kelvani::host {

struct ProblemFile {
    std::string given;                // as named on the command line: a path, or "-"
    std::filesystem::path path;       // the file the library reads, absolute
    std::filesystem::path folder;     // its output folder, absolute
    std::string shown;                // how messages name it: `given`, or "<stdin>" for "-"
};

class ProblemFiles {
public:
    // One problem's files go into `out`; several problems' each into a folder of its own inside `out`,
    // named after the file without its extension ("stdin" for "-"), with "-2", "-3", ... after a name
    // already taken. Reads standard input when a problem is "-" (the caller lets at most one be), into
    // its output folder, made for it, within `stdin_bounds`. Throws kelvani::Error when standard input
    // cannot be read or copied, or holds more than the bound (StandardInputTimedOut when the time
    // bound passes first).
    ProblemFiles(const std::vector<std::string>& given, const std::string& out, const CopyBounds& stdin_bounds);

    const std::vector<ProblemFile>& files() const { return files_; }

    // `message` with the path of standard input's copy shown as "<stdin>".
    std::string Shown(std::string message) const;

private:
    std::vector<ProblemFile> files_;
    std::string stdin_copy_;
};

}  // namespace kelvani::host
