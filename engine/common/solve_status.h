// The three outcomes of a solve, and the fourth answer of an exact solve whose question lies within
// the rounding of double precision; shared by every layer of the engine.
#pragma once

namespace kelvani {

enum SolveStatus : int {
    kOptimal = 0,
    kUnlimited = 1,
    kNoSolution = 2,
    // The data do not decide the outcome in double precision: the origin (or the ray along c) lies
    // nearer the region's boundary than the rounding of the sums that would decide it.
    kUndecided = 3,
};

// "optimal", "unlimited", "no solution" or "cannot be decided"; "unknown" for any other code.
inline const char* StatusName(int status) {
    switch (status) {
        case kOptimal: return "optimal";
        case kUnlimited: return "unlimited";
        case kNoSolution: return "no solution";
        case kUndecided: return "cannot be decided";
    }
    return "unknown";
}

}  // namespace kelvani
