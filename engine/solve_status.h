// The three outcomes of a solve, shared by every layer of the engine.
#pragma once

namespace kelvani {

enum SolveStatus : int {
    kOptimal = 0,
    kUnlimited = 1,
    kNoSolution = 2,
};

}  // namespace kelvani
