// The limits' clock (elapsed time from the solve's start), the checks of a step, a poll and a claim,
// and the messages of a stop, which say how far the solve got and, for memory, what it claimed.

#include "engine/common/solve_limits.h"

#include <cstdio>
#include <limits>
#include <utility>

namespace kelvani {
namespace {

std::string Formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "600 bytes", "1.5 MiB"
std::string Size(std::size_t bytes) {
    constexpr double kMebibyte = 1024.0 * 1024.0;
    if (bytes < 1024 * 1024) return std::to_string(bytes) + " bytes";
    return Formatted("%.1f MiB", static_cast<double>(bytes) / kMebibyte);
}

// "after 1.25 s and 40 iterations"
std::string HowFar(double seconds, int iterations) {
    return "after " + Formatted("%.3g", seconds) + " s and " + std::to_string(iterations) +
           (iterations == 1 ? " iteration" : " iterations");
}

}  // namespace

// Records the constructing thread as the owner, the one thread on which Poll asks the cancel
// callback.
SolveLimits::SolveLimits(LimitSettings settings)
    : settings_(std::move(settings)), start_(std::chrono::steady_clock::now()), owner_(std::this_thread::get_id()) {}

double SolveLimits::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SolveLimits::Step(double lower_bound, double upper_bound) {
    ++iterations_;
    // A NaN bound stays NaN through the scaling, so "none known" reaches the progress callback
    // unchanged.
    lower_bound_ = lower_bound * value_factor_;
    upper_bound_ = upper_bound * value_factor_;
    if (settings_.progress) {
        SolveProgress progress;
        progress.iterations = iterations_;
        progress.lower_bound = lower_bound_;
        progress.upper_bound = upper_bound_;
        progress.seconds = Seconds();
        settings_.progress(progress);
    }
    // Comes after the report, so the step that ends the solve has still been counted and told to
    // the caller.
    Poll();
}

void SolveLimits::Poll() const {
    // The thread test stands before the call, so short-circuiting keeps the callback from running
    // on other threads. A cancel takes precedence over an expired time limit.
    if (settings_.cancel && std::this_thread::get_id() == owner_ && settings_.cancel()) {
        throw SolveStopped(StopReason::kCancelled, "cancelled: the caller stopped the solve " +
                                                       HowFar(Seconds(), iterations_) +
                                                       ", before an outcome was decided");
    }
    if (settings_.time_limit_seconds > 0.0) {
        const double seconds = Seconds();
        if (seconds >= settings_.time_limit_seconds) {
            throw SolveStopped(StopReason::kTimeLimit,
                               "time limit reached: the solve stopped " + HowFar(seconds, iterations_) +
                                   " (its limit: " + Formatted("%.6g", settings_.time_limit_seconds) +
                                   " s), before an outcome was decided");
        }
    }
}

void SolveLimits::Claim(std::size_t bytes, const char* what) {
    const std::size_t limit = settings_.memory_limit_bytes;
    // Testing `bytes > limit` first keeps `limit - bytes` from wrapping, and comparing against
    // that difference avoids overflow in the sum. With a limit of 100 and 60 claimed, 40 more
    // passes (60 > 60 is false) and 50 more throws (60 > 50). A refused claim leaves claimed_ as
    // it was.
    if (limit > 0 && (bytes > limit || claimed_ > limit - bytes)) {
        const std::string held = claimed_ == 0 ? "" : " beyond the " + Size(claimed_) + " it already holds";
        // From 1 MiB up, Size rounds to a tenth of a MiB, so the exact byte count is added; below
        // that it already prints exact bytes.
        const std::string allowed = limit < 1024 * 1024 ? Size(limit) : Size(limit) + " (" + std::to_string(limit) + " bytes)";
        throw SolveStopped(StopReason::kMemoryLimit, "out of memory: the solve needs about " + Size(bytes) + " for " + what +
                                                         held + ", more than its memory limit of " + allowed + " allows");
    }
    // Saturation matters only without a limit: under one, the check above has already kept the sum
    // at or below it.
    claimed_ = bytes > std::numeric_limits<std::size_t>::max() - claimed_ ? std::numeric_limits<std::size_t>::max()
                                                                           : claimed_ + bytes;
}

std::size_t BytesOf(std::size_t count, std::size_t size) {
    // Dividing the maximum by `size` detects overflow before the product is formed, and the zero
    // test guards that division. A saturated result then fails any memory limit below the maximum
    // in Claim, where a wrapped product could look small enough to pass.
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return std::numeric_limits<std::size_t>::max();
    return count * size;
}

}  // namespace kelvani
