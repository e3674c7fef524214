// The texts of failures that are not the solve's own, the same for every entry of the library.
#pragma once

#include <cstddef>

namespace kelvani {

inline constexpr char kOutOfMemoryMessage[] = "out of memory: the problem needs more memory than the process can get";
inline constexpr char kInternalFailurePrefix[] = "internal failure: ";
inline constexpr char kUnknownFailureMessage[] = "internal failure of an unknown kind";

// Writes the message of the exception being handled into `buffer` (`size` bytes, cut to fit and
// terminated): a kelvani::SolveError's or a stop's own text, kOutOfMemoryMessage, or an internal failure. Allocates
// nothing. Call it only inside a catch block.
void DescribeCurrentFailure(char* buffer, std::size_t size) noexcept;

}  // namespace kelvani
