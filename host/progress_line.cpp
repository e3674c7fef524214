// The progress callback of the command: nothing in a solve's first second, then at most one line a
// second on stderr with the iterations and the bounds on c.x.

#include "host/progress_line.h"

#include <cmath>
#include <cstdio>

namespace kelvani::host {
namespace {

std::string Number(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

void ProgressLine::Report(const kelvani_progress* progress, void* user_data) {
    auto& line = *static_cast<ProgressLine*>(user_data);
    if (progress->seconds < line.next_second_) return;
    line.next_second_ = std::floor(progress->seconds) + 1.0;
    std::fprintf(stderr, "%s\n", line.Line(*progress).c_str());
    std::fflush(stderr);
}

std::string ProgressLine::Line(const kelvani_progress& progress) const {
    std::string text = "kelvani: " + problem_ + ": " + Number("%.1f", progress.seconds) + " s, " +
                       std::to_string(progress.iterations) + (progress.iterations == 1 ? " iteration" : " iterations");
    const bool lower = !std::isnan(progress.lower_bound);
    const bool upper = !std::isnan(progress.upper_bound);
    if (lower && upper) {
        text += ", " + Number("%.9g", progress.lower_bound) + " <= c.x <= " + Number("%.9g", progress.upper_bound);
    } else if (lower) {
        text += ", c.x >= " + Number("%.9g", progress.lower_bound);
    } else if (upper) {
        text += ", c.x <= " + Number("%.9g", progress.upper_bound);
    }
    return text;
}

}  // namespace kelvani::host
