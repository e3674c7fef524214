// A program run in a child process as a user runs it, measured from the outside: elapsed time from
// the fork to the child's end, its peak resident memory (wait4's rusage), its exit status and what it
// printed.
#pragma once

#include <string>
#include <vector>

namespace kelvani::bench {

struct ChildRun {
    double seconds = 0.0;
    // The child's largest resident set, in MiB; Linux counts the resident set of the process it was
    // forked from too, so a caller that measures it stays small.
    double peak_megabytes = 0.0;
    int exit_status = -1;         // -1 when it did not exit (a signal ended it)
    std::string out;              // its standard output
};

// Runs `program` with `arguments` in the folder `folder`, standard input from /dev/null and standard
// error passed through.
ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder);

}  // namespace kelvani::bench
