// The progress of a long solve on stderr: from its first second on, one line a second with the
// iterations so far and the bounds on c.x known so far.
#pragma once

#include <string>

#include "kelvani/kelvani.h"

namespace kelvani::host {

class ProgressLine {
public:
    // Lines name the problem as `problem`.
    explicit ProgressLine(std::string problem) : problem_(std::move(problem)) {}

    // The library's progress callback; user_data is the ProgressLine.
    static void Report(const kelvani_progress* progress, void* user_data);

    // The line for `progress`, e.g. "kelvani: p.txt: 2.0 s, 340 iterations, 104.99 <= c.x <= 105.01".
    std::string Line(const kelvani_progress& progress) const;

private:
    std::string problem_;
    double next_second_ = 1.0;
};

}  // namespace kelvani::host
