// Repeated measurements of one operation under a time budget. The runs take place in a child
// process, so a run that overshoots the budget can be stopped without a trace in the caller, and the
// child's own memory readings start clean.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kelvani::bench {

// What one run of a measured operation reports.
struct Sample {
    double seconds = 0.0;
    int status = 0;               // the solve's outcome code
    double value = 0.0;           // the optimal objective value c . x (outcome optimal only)
    int passes = 0;               // passes of the facet walk (the library only)
    int oracle_calls = 0;         // calls of the support oracle that passed over every point (the library only)
    int sample_calls = 0;         // and those answered from part of the cloud
    std::size_t peak_bytes = 0;   // peak memory held through operator new (the library only)
};

struct BudgetedRuns {
    std::vector<Sample> samples;  // in the order they were taken
    bool capped = false;          // the budget ran out before the first run finished
    std::string failure;          // the message of a run that threw; empty if none did
};

// Runs `measure` up to `repeats` times in a child process. A further run starts only when, at the
// pace so far, it ends within `budget_seconds` of the first run's start; a run still going when the
// budget is spent is stopped.
BudgetedRuns RunWithBudget(int repeats, double budget_seconds, const std::function<Sample()>& measure);

// The median seconds of the samples (the mean of the middle two for an even count).
double MedianSeconds(const std::vector<Sample>& samples);

}  // namespace kelvani::bench
