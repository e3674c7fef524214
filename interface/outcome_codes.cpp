// Endings and outcomes to the C codes, each in one switch.

#include "interface/outcome_codes.h"

#include "kelvani/kelvani.h"

namespace kelvani {

int MemoryStatus(const Outcome& outcome) {
    switch (outcome.ending) {
        case Ending::kSolved: break;
        case Ending::kRefused:
        case Ending::kFailed: return KELVANI_ERROR;
        case Ending::kTimeLimit: return KELVANI_TIME_LIMIT_REACHED;
        case Ending::kCancelled: return KELVANI_CANCELLED;
        case Ending::kMemoryLimit:
        case Ending::kOutOfMemory: return KELVANI_MEMORY_EXHAUSTED;
    }
    switch (outcome.status) {
        case kOptimal: return KELVANI_OPTIMAL;
        case kUnlimited: return KELVANI_UNLIMITED;
        case kNoSolution: return KELVANI_NO_SOLUTION;
        // The exact method ends an undecided outcome as a failure, with its message; none is solved.
        case kUndecided: break;
    }
    return KELVANI_ERROR;
}

int FileReturnCode(const Outcome& outcome) {
    // The objective is the problem file's own fault, as its other fields' are; the region's parameters
    // are the solve's refusal.
    if (outcome.ending == Ending::kRefused && outcome.refused_part == ProblemPart::kObjective) {
        return KELVANI_PROBLEM_REJECTED;
    }
    return FileReturnCode(outcome.ending);
}

int FileReturnCode(Ending ending) {
    switch (ending) {
        case Ending::kSolved: return KELVANI_SOLVED;
        case Ending::kRefused:
        case Ending::kFailed: return KELVANI_SOLVE_FAILED;
        case Ending::kTimeLimit: return KELVANI_RUN_TIMED_OUT;
        case Ending::kCancelled: return KELVANI_RUN_CANCELLED;
        case Ending::kMemoryLimit:
        case Ending::kOutOfMemory: return KELVANI_OUT_OF_MEMORY;
    }
    return KELVANI_SOLVE_FAILED;
}

}  // namespace kelvani
