// What may end a solve before it reaches an outcome: a time limit, the caller's request to stop, and a
// memory limit; and the progress the solve reports on the way.
//
// One SolveLimits value belongs to one solve and is handed down to where its work happens. The column
// generation takes a step per oracle call and the walk one per pass; each step reports its progress and
// then asks whether to stop. Before its large allocations the solve claims their size, and a claim that
// would pass the memory limit stops it before anything is allocated. A stop is a SolveStopped
// exception that the entries turn into their own status: it is not a kelvani::Error, so that no handler
// of the solve's own failures (the walk method's fallback to the exact solve, say) takes it for one.
#pragma once

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <limits>
#include <string>
#include <thread>

namespace kelvani {

enum class StopReason { kTimeLimit, kCancelled, kMemoryLimit };

class SolveStopped : public std::exception {
public:
    SolveStopped(StopReason reason, std::string message) : reason_(reason), message_(std::move(message)) {}
    StopReason reason() const { return reason_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    StopReason reason_;
    std::string message_;
};

struct SolveProgress {
    // Steps so far: oracle calls of the column generation and passes of the walk.
    int iterations = 0;
    // Bounds on the optimal c . x known so far, in the caller's units; NaN while none is known.
    double lower_bound = std::numeric_limits<double>::quiet_NaN();
    double upper_bound = std::numeric_limits<double>::quiet_NaN();
    // Elapsed (wall-clock) seconds since the limits were set.
    double seconds = 0.0;
};

struct LimitSettings {
    // Elapsed seconds the solve may take; 0 for no limit.
    double time_limit_seconds = 0.0;
    // Bytes the solve's claimed allocations may take together; 0 for no limit.
    std::size_t memory_limit_bytes = 0;
    // Asked at every step and poll: true stops the solve. Empty: never.
    std::function<bool()> cancel;
    // Told of every step before the stop is asked. Empty: nobody is told.
    std::function<void(const SolveProgress&)> progress;
};

class SolveLimits {
public:
    // No limit, nobody to ask or tell.
    SolveLimits() : SolveLimits(LimitSettings{}) {}
    // The clock of the time limit starts here.
    explicit SolveLimits(LimitSettings settings);

    // Bounds given to Step are in the solve's units; the caller's are these times `factor` (a problem
    // solved scaled by powers of two).
    void SetValueFactor(double factor) { value_factor_ = factor; }

    // One step done, with the bounds on the optimal c . x known so far (NaN: none): reports the
    // progress, then stops the solve (throws SolveStopped) when its time is up or the caller asks.
    void Step(double lower_bound = std::numeric_limits<double>::quiet_NaN(),
              double upper_bound = std::numeric_limits<double>::quiet_NaN());

    // Stops the solve when its time is up or the caller asks, between parts of the work that are not
    // steps. Safe on any thread: on the thread that made the limits it asks the caller's cancel
    // callback too, on any other (a pass side by side) it checks the time alone, so that the callback
    // runs on the caller's thread only.
    void Poll() const;

    // Before allocating about `bytes` for `what`: stops the solve with StopReason::kMemoryLimit when
    // this claim and the earlier ones together pass the memory limit, else counts it. Claims are not
    // given back: their sum stands for the solve's peak.
    void Claim(std::size_t bytes, const char* what);

    int iterations() const { return iterations_; }
    double Seconds() const;
    // The bounds on the optimal c . x of the latest step, in the caller's units; NaN while none is known.
    double lower_bound() const { return lower_bound_; }
    double upper_bound() const { return upper_bound_; }

private:
    LimitSettings settings_;
    std::chrono::steady_clock::time_point start_;
    std::thread::id owner_;
    double value_factor_ = 1.0;
    int iterations_ = 0;
    double lower_bound_ = std::numeric_limits<double>::quiet_NaN();
    double upper_bound_ = std::numeric_limits<double>::quiet_NaN();
    std::size_t claimed_ = 0;
};

// The bytes of `count` objects of `size` bytes each, saturating rather than wrapping.
std::size_t BytesOf(std::size_t count, std::size_t size);

}  // namespace kelvani
