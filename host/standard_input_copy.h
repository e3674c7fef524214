// Standard input copied into a named file for the library to read, within a bound of bytes and of
// time: a stream without end (/dev/zero) or a writer that never closes it cannot fill the device or
// keep the command past its time limit, and a copy that fails leaves no file behind.
#pragma once

#include <cstddef>
#include <filesystem>

#include "kelvani/legacy/error.h"

namespace kelvani::host {

// Standard input's bound without --memory-limit: 1 GiB, a problem file of about 30 million points in
// three dimensions. With --memory-limit the bound is that limit, which the library's reading of the
// copy would claim anyway.
inline constexpr std::size_t kStandardInputBound = std::size_t{1} << 30;

struct CopyBounds {
    std::size_t bytes = kStandardInputBound;
    // Elapsed seconds the copy may take (--time-limit); 0 for no limit.
    double seconds = 0.0;
};

// The time bound passed before standard input ended.
class StandardInputTimedOut : public Error {
public:
    using Error::Error;
};

// Copies standard input whole into `path` (replacing a file there; its folder must exist). Throws
// StandardInputTimedOut when the time bound passes first, and kelvani::Error when standard input holds
// more than the bound of bytes, cannot be read, or its copy cannot be written completely; the copy is
// then removed.
void CopyStandardInput(const std::filesystem::path& path, const CopyBounds& bounds);

}  // namespace kelvani::host
