// InputAg::Receive: the problem file read on as formatted extraction reads it
// (interface/files/problem_reader.h), then copied into the record: the fields the file gives, the
// objective entries and data points appended to the record's lists (placeholders included), and
// where reading stopped. A number single precision turns into 0 or a subnormal one is recorded in
// read_stop as out of range; the field holds what extraction made of it.

#include <cstring>
#include <string>
#include <utility>

#include "engine/common/solve_limits.h"
#include "interface/files/problem_reader.h"
#include "kelvani/legacy/input_ag.h"

namespace {

InputAg::ReadEnd LegacyEnd(kelvani::ReadEnd end) {
    switch (end) {
        case kelvani::ReadEnd::kComplete: return InputAg::ReadEnd::kComplete;
        case kelvani::ReadEnd::kCannotOpen: return InputAg::ReadEnd::kCannotOpen;
        case kelvani::ReadEnd::kFolder: return InputAg::ReadEnd::kFolder;
        case kelvani::ReadEnd::kNotRegularFile: return InputAg::ReadEnd::kNotRegularFile;
        case kelvani::ReadEnd::kUnreadable: return InputAg::ReadEnd::kUnreadable;
        case kelvani::ReadEnd::kChanged: return InputAg::ReadEnd::kChanged;
        case kelvani::ReadEnd::kEndOfFile: return InputAg::ReadEnd::kEndOfFile;
        case kelvani::ReadEnd::kMalformed: return InputAg::ReadEnd::kMalformed;
        case kelvani::ReadEnd::kOutOfRange:
        case kelvani::ReadEnd::kTooSmall: return InputAg::ReadEnd::kOutOfRange;
    }
    return InputAg::ReadEnd::kMalformed;
}

InputAg::ReadStop LegacyStop(const kelvani::ReadStop& stop) {
    InputAg::ReadStop legacy;
    legacy.end = LegacyEnd(stop.end);
    legacy.path = stop.path;
    legacy.open_error = stop.open_error;
    legacy.field = static_cast<InputAg::Field>(stop.field);
    legacy.entry = stop.entry;
    legacy.coordinate = stop.coordinate;
    legacy.token = stop.token;
    legacy.line = stop.line;
    legacy.text = stop.text;
    legacy.field_lines = stop.field_lines;
    legacy.placeholders_not_made = stop.placeholders_not_made;
    return legacy;
}

}  // namespace

int InputAg::Receive(char* file_name, char* folder) {
    std::strcat(folder, file_name);
    kelvani::ProblemRead read;
    read.d = dimension;
    read.rhs = rhs;
    read.kind = region_kind;
    read.alpha = region_param;
    read.n = point_count;
    read.stop.path = folder;
    kelvani::SolveLimits unlimited;
    kelvani::ReadProblemFile(read, unlimited, kelvani::AfterFault::kReadOn);

    dimension = read.d;
    objective.insert(objective.end(), read.objective.begin(), read.objective.end());
    rhs = static_cast<float>(read.rhs);
    region_kind = std::move(read.kind);
    region_param = read.alpha;
    point_count = read.n;
    const std::size_t d = dimension > 0 ? static_cast<std::size_t>(dimension) : 0;
    data.reserve(data.size() + static_cast<std::size_t>(read.points_held));
    for (long long j = 0; j < read.points_held; ++j) {
        Point point(dimension);
        for (std::size_t i = 0; i < d; ++i) point.coordinates[i] = static_cast<float>(read.points[static_cast<std::size_t>(j) * d + i]);
        data.push_back(std::move(point));
    }
    read_stop = LegacyStop(read.stop);
    return 0;
}
