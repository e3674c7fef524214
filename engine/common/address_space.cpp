// The address-space limit from getrlimit, the address space in use from /proc/self/statm.

#include "engine/common/address_space.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace kelvani {
namespace {

// Bytes of address space the process has mapped, or 0 when it cannot be read.
double MappedBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0.0;
    unsigned long pages = 0;
    const bool read = std::fscanf(statm, "%lu", &pages) == 1;
    std::fclose(statm);
    return read ? static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE)) : 0.0;
}

}  // namespace

int ThreadsWithinAddressSpace(int threads, int cores) {
    const int wanted = threads > 0 ? threads : std::max(cores, 1);
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
    const double room = static_cast<double>(limit.rlim_cur) - MappedBytes();
    const double fit = room / 2.0 / kThreadReservationBytes;
    // The calling thread is one of them and needs no start.
    return std::clamp(static_cast<int>(fit) + 1, 1, wanted);
}

}  // namespace kelvani
