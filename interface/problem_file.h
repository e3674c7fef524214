// The problem file's bytes, read whole and without waiting. Only a regular file is read: a FIFO
// without a writer, a terminal or a device would block the call or never end. A file that changes
// while it is read (rewritten in place, cut short, grown) is refused rather than parsed half old and
// half new; a file replaced by a rename is read as it was when opened.
#pragma once

#include <optional>
#include <string>

#include "engine/common/solve_limits.h"
#include "kelvani/legacy/input_ag.h"

namespace kelvani {

// The bytes of the file at `stop.path`; nothing when it cannot be read whole, with the reason in
// `stop` (kFolder, kCannotOpen, kNotRegularFile, kUnreadable or kChanged). Twice the file's size is
// claimed from `limits` before it is read (SolveStopped past the memory limit); throws std::bad_alloc
// when the file is larger than memory allows.
std::optional<std::string> ReadProblemText(InputAg::ReadStop& stop, SolveLimits& limits);

}  // namespace kelvani
