// The entries' options and parameters checked before the solve: thread counts cut to the cores the
// process may use, KELVANI_METHOD and KELVANI_THREADS read whole, the limits (limit_settings.cpp), and
// the region with its weights.

#include "engine/solve/solve_parameters.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include <tbb/info.h>

#include "engine/solve/limit_settings.h"
#include "engine/common/solve_error.h"

namespace kelvani {
namespace {

// Gathers the method, thread count and limits of one solve into a SolveParameters, from an options
// struct or from environment variables. Both routes send the thread count through
// CheckedThreadCount, so the same range and the same cut to the machine's cores apply. The checks
// run in order, method, threads, then limits, and the first bad value throws SolveError, so later
// ones go unreported.
std::string ThreadRange() {
    const std::string limit = std::to_string(MachineThreadLimit());
    return "give 0 (every core) or a count from 1 to " + limit + " (larger counts are cut to " + limit + ")";
}

SolveMethod MethodOfOption(int method) {
    switch (method) {
        case KELVANI_METHOD_EXACT: return SolveMethod::kExact;
        case KELVANI_METHOD_WALK: return SolveMethod::kWalk;
    }
    throw SolveError("options.method = " + std::to_string(method) +
                " is not a method: give KELVANI_METHOD_EXACT (0) or KELVANI_METHOD_WALK (1)");
}

// A decimal integer, the whole text; an integer beyond long long reads as the largest one.
bool ReadCount(const char* text, long long& count) {
    const char* end = text + std::strlen(text);
    const std::from_chars_result read = std::from_chars(text, end, count);
    // from_chars skips no spaces and takes no plus sign, so " 4" and "+4" are refused here, as is
    // "4x", where it stops at the x.
    if (read.ptr != end || end == text) return false;
    if (read.ec == std::errc::result_out_of_range) {
        count = text[0] == '-' ? -1 : std::numeric_limits<long long>::max();
        return true;
    }
    return read.ec == std::errc();
}

}  // namespace

// At least 1, so that cutting a positive request never yields 0, which would mean every core.
int MachineThreadLimit() { return std::max(1, tbb::info::default_concurrency()); }

int CheckedThreadCount(long long requested, const std::string& field) {
    if (requested < 0) throw SolveError(field + " = " + std::to_string(requested) + " is negative; " + ThreadRange());
    // Compared as long long before narrowing: with 8 cores, 5000000000 becomes 8 instead of
    // overflowing int.
    return static_cast<int>(std::min<long long>(requested, MachineThreadLimit()));
}

SolveParameters ParametersOfOptions(const kelvani_options* options) {
    const kelvani_options chosen = options != nullptr ? *options : kelvani_options{};
    SolveParameters parameters;
    parameters.request.method = MethodOfOption(chosen.method);
    parameters.request.threads = CheckedThreadCount(chosen.threads, "options.threads");
    // `chosen` ends with this function; the callbacks in the limits stay usable because LimitsOf
    // captures its pointers by value.
    parameters.limits = LimitsOf(chosen);
    return parameters;
}

SolveParameters ParametersFromEnvironment() {
    SolveParameters parameters;
    if (const char* method = std::getenv("KELVANI_METHOD"); method != nullptr && *method != '\0') {
        try {
            parameters.request.method = SolveMethodNamed(method);
        } catch (const SolveError& failure) {
            // SolveMethodNamed's message quotes the value but not where it came from, so the
            // variable's name is put in front.
            throw SolveError(std::string("KELVANI_METHOD: ") + failure.what());
        }
    }
    if (const char* threads = std::getenv("KELVANI_THREADS"); threads != nullptr && *threads != '\0') {
        long long count = 0;
        if (!ReadCount(threads, count)) {
            throw SolveError(std::string("KELVANI_THREADS = '") + threads + "' is not a thread count; " + ThreadRange());
        }
        // An unset or empty variable skips this and leaves the request's default of 0.
        parameters.request.threads = CheckedThreadCount(count, "KELVANI_THREADS");
    }
    parameters.limits = LimitsFromEnvironment();
    return parameters;
}

}  // namespace kelvani
