// The message of the exception being handled, written with snprintf into the caller's buffer, so that
// describing an out-of-memory failure allocates nothing.

#include "engine/common/failure_text.h"

#include <cstdio>
#include <exception>
#include <new>

#include "engine/common/solve_limits.h"
#include "engine/common/solve_error.h"

namespace kelvani {

void DescribeCurrentFailure(char* buffer, std::size_t size) noexcept {
    if (size == 0) return;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        std::snprintf(buffer, size, "%s", kOutOfMemoryMessage);
    } catch (const SolveError& error) {
        std::snprintf(buffer, size, "%s", error.what());
    } catch (const SolveStopped& stop) {
        std::snprintf(buffer, size, "%s", stop.what());
    } catch (const std::exception& error) {
        std::snprintf(buffer, size, "%s%s", kInternalFailurePrefix, error.what());
    } catch (...) {
        std::snprintf(buffer, size, "%s", kUnknownFailureMessage);
    }
}

}  // namespace kelvani
