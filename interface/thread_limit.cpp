// KELVANI_THREADS read as a whole positive number of at most 4096; any other value leaves the thread
// count to the library (0) rather than failing the solve.

#include "interface/thread_limit.h"

#include <cstdlib>
#include <string>

#include "kelvani/legacy/error.h"

namespace kelvani {

int ThreadLimitFromEnvironment() {
    constexpr long kMostThreads = 4096;
    const char* text = std::getenv("KELVANI_THREADS");
    if (text == nullptr || *text == '\0') return 0;
    char* end = nullptr;
    const long threads = std::strtol(text, &end, 10);
    if (*end != '\0' || threads < 1 || threads > kMostThreads) return 0;
    return static_cast<int>(threads);
}

int ThreadLimitOfOption(int threads) {
    if (threads < 0) {
        throw Error("options.threads = " + std::to_string(threads) + " is negative; give 0 to let the library choose");
    }
    return threads;
}

}  // namespace kelvani
