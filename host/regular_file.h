// Problem files as the command reads them: opened without waiting, and only when regular, so that a
// FIFO without a writer or a device named as a problem cannot block the command or feed it without end.
#pragma once

#include <string>

namespace kelvani::host {

// A descriptor of the regular file at `path`, opened for reading; -1 when it cannot be opened or is
// not a regular file, with the reason in `why`.
int OpenRegularFile(const std::string& path, std::string& why);

// The whole regular file at `path`; throws kelvani::Error naming it when it cannot be read.
std::string ReadRegularFile(const std::string& path);

}  // namespace kelvani::host
