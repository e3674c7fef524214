// Large pages for the solve's largest arrays, where the system offers them on request.
//
// An array of hundreds of megabytes in 4 KiB pages takes tens of milliseconds to release (about 18 ms
// for 200 MB here) and faults at every page of its first writes; in the system's 2 MiB pages its release
// takes about one millisecond and it faults 512 times less. A stop waits for the release of what the
// solve holds, so the largest arrays ask for large pages as they are made.
#pragma once

#include <cstddef>

namespace kelvani {

// From this many bytes an array asks for large pages.
inline constexpr std::size_t kLargePageBytes = std::size_t{8} << 20;

// Advises the system to back the whole pages inside [data, data + bytes) with large pages, for arrays
// of kLargePageBytes or more that are not yet written. Advice only: where it is refused, or the system
// keeps large pages off, the array stays in small pages.
void AdviseLargePages(void* data, std::size_t bytes) noexcept;

}  // namespace kelvani
