// The limits from kelvani_options, or from KELVANI_TIME_LIMIT and KELVANI_MEMORY_LIMIT for the file
// entry, each value checked with a message naming the field or variable.

#include "engine/solve/limit_settings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/common/solve_error.h"

namespace kelvani {
namespace {

// Builds the LimitSettings of a solve by two separate routes: LimitsOf from an options struct,
// LimitsFromEnvironment from two variables. Both throw SolveError, quoting the value, when they
// refuse one, and 0 means no limit in both. Only the options route sets callbacks, wrapping the
// caller's function pointers in closures.
std::string NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

double TimeLimitFromEnvironment() {
    const char* text = std::getenv("KELVANI_TIME_LIMIT");
    if (text == nullptr || *text == '\0') return 0.0;
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(text, &end);
    // "5s" leaves `end` on the s and is refused; errno, cleared above because strtod never resets
    // it, catches overflow, and isfinite the words "inf" and "nan", which strtod accepts.
    if (*end != '\0' || errno != 0 || !std::isfinite(seconds) || seconds < 0.0) {
        throw SolveError(std::string("KELVANI_TIME_LIMIT = '") + text +
                    "' is not a number of seconds: give a decimal number of 0 (no limit) or more");
    }
    return seconds;
}

std::size_t MemoryLimitFromEnvironment() {
    const char* text = std::getenv("KELVANI_MEMORY_LIMIT");
    if (text == nullptr || *text == '\0') return 0;
    char* end = nullptr;
    errno = 0;
    const unsigned long long bytes = std::strtoull(text, &end, 10);
    // strtoull takes a minus sign and wraps: "-1" would read as the largest value with no error,
    // so the text itself must be digits only.
    const bool digits_only = std::string(text).find_first_not_of("0123456789") == std::string::npos;
    if (!digits_only || *end != '\0' || errno != 0 || bytes > std::numeric_limits<std::size_t>::max()) {
        throw SolveError(std::string("KELVANI_MEMORY_LIMIT = '") + text +
                    "' is not a number of bytes: give a whole number of 0 (no limit) or more");
    }
    return static_cast<std::size_t>(bytes);
}

}  // namespace

LimitSettings LimitsOf(const kelvani_options& options) {
    // Negated so that NaN, which fails every comparison, is refused too; `< 0.0` would let it
    // pass.
    if (!(options.time_limit_seconds >= 0.0)) {
        throw SolveError("options.time_limit_seconds = " + NumberText(options.time_limit_seconds) +
                    " is not a number of seconds: give 0 (no limit) or more");
    }
    LimitSettings limits;
    limits.time_limit_seconds = options.time_limit_seconds;
    limits.memory_limit_bytes = options.memory_limit_bytes;
    if (options.cancel != nullptr) {
        // Captures copies of the pointers, not `options`, which may be gone when the solve polls;
        // what user_data points to must still live then.
        limits.cancel = [cancel = options.cancel, user_data = options.user_data] { return cancel(user_data) != 0; };
    }
    if (options.progress != nullptr) {
        limits.progress = [progress = options.progress, user_data = options.user_data](const SolveProgress& now) {
            // Lives only for this call, so a callback that wants the figures later must copy them.
            const kelvani_progress reported{now.iterations, now.lower_bound, now.upper_bound, now.seconds};
            progress(&reported, user_data);
        };
    }
    return limits;
}

LimitSettings LimitsFromEnvironment() {
    LimitSettings limits;
    limits.time_limit_seconds = TimeLimitFromEnvironment();
    limits.memory_limit_bytes = MemoryLimitFromEnvironment();
    return limits;
}

}  // namespace kelvani
