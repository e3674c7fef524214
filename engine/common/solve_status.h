// The three outcomes of a solve, shared by every layer of the engine.
#pragma once

namespace kelvani {

enum SolveStatus : int {
    kOptimal = 0,
    kUnlimited = 1,
    kNoSolution = 2,
};

// "optimal", "unlimited" or "no solution"; "unknown" for any other code.
inline const char* StatusName(int status) {
    switch (status) {
        case kOptimal: return "optimal";
        case kUnlimited: return "unlimited";
        case kNoSolution: return "no solution";
    }
    return "unknown";
}

}  // namespace kelvani
