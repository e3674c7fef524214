/*
 * Forks a child that calls `measure` repeatedly and writes each result into a pipe as one
 * fixed-size message. The parent polls the other end until the child closes it by exiting, or
 * until the deadline passes and it kills the child. Either way the parent then reaps the child and
 * returns the samples in arrival order. The message crosses as raw bytes, so its fields must stay
 * trivially copyable.
 */
#include "bench/budgeted_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace kelvani::bench {
namespace {

using Clock = std::chrono::steady_clock;

// One message from the child: a sample, or the text of a failure.
struct Message {
    bool failed = false;
    Sample sample;
    // Zero-filled, and the copy below leaves the last byte alone, so a longer message is cut but
    // still terminated.
    std::array<char, 240> text{};
};

void Send(int pipe, const Message& message) {
    // Messages are shorter than PIPE_BUF, so each write is whole.
    if (write(pipe, &message, sizeof message) != static_cast<ssize_t>(sizeof message)) _exit(3);
}

[[noreturn]] void RunChild(int pipe, int repeats, double budget_seconds, const std::function<Sample()>& measure) {
    const Clock::time_point start = Clock::now();
    for (int run = 1; run <= repeats; ++run) {
        Message message;
        try {
            message.sample = measure();
        } catch (const std::exception& error) {
            message.failed = true;
            std::strncpy(message.text.data(), error.what(), message.text.size() - 1);
            Send(pipe, message);
            // _exit skips the exit handlers and stdio buffers inherited from the parent, which
            // would otherwise run or be flushed twice.
            _exit(0);
        }
        Send(pipe, message);
        const double spent = std::chrono::duration<double>(Clock::now() - start).count();
        // The mean run so far predicts the next: with a budget of 10 s, 3 runs in 7.5 s allow a
        // fourth (7.5 + 2.5), but 3 in 8.1 s do not.
        if (spent + spent / run > budget_seconds) break;
    }
    _exit(0);
}

}  // namespace

BudgetedRuns RunWithBudget(int repeats, double budget_seconds, const std::function<Sample()>& measure) {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("cannot open a pipe to the measuring process");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("cannot start the measuring process");
    if (child == 0) {
        close(ends[0]);
        RunChild(ends[1], repeats, budget_seconds, measure);
    }
    // While the parent held this end open, read would never report end of file after the child
    // exits.
    close(ends[1]);

    BudgetedRuns runs;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budget_seconds));
    bool open = true;
    while (open) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            kill(child, SIGKILL);
            // Samples already received are kept, so a later run cut short is not a cap.
            runs.capped = runs.samples.empty() && runs.failure.empty();
            break;
        }
        pollfd ready{ends[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check.
        if (poll(&ready, 1, static_cast<int>(std::min<long long>(left, 1000))) <= 0) continue;
        Message message;
        std::size_t got = 0;
        while (got < sizeof message) {
            const ssize_t part = read(ends[0], reinterpret_cast<char*>(&message) + got, sizeof message - got);
            if (part <= 0) break;
            got += static_cast<std::size_t>(part);
        }
        if (got < sizeof message) {
            open = false;  // the child has finished (or died; a lost run shows as a missing sample)
        } else if (message.failed) {
            runs.failure = message.text.data();
        } else {
            runs.samples.push_back(message.sample);
        }
    }
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (runs.samples.empty() && runs.failure.empty() && !runs.capped) {
        runs.failure = "the measuring process ended without a result";
    }
    return runs;
}

double MedianSeconds(const std::vector<Sample>& samples) {
    if (samples.empty()) return 0.0;
    std::vector<double> seconds;
    for (const Sample& sample : samples) seconds.push_back(sample.seconds);
    std::sort(seconds.begin(), seconds.end());
    // Sorted samples 1, 2, 4, 9 give middle = 2 and a median of (2 + 4) / 2 = 3.
    const std::size_t middle = seconds.size() / 2;
    return seconds.size() % 2 == 1 ? seconds[middle] : 0.5 * (seconds[middle - 1] + seconds[middle]);
}

}  // namespace kelvani::bench
