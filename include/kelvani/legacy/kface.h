// A k-dimensional face of the trimmed region, and the small dense solver of the rotation step.
//
// Kept as it is for hosts of the exported C++ interface and not extended (README.md beside this file);
// new hosts use kelvani/kelvani.h.
#pragma once

#include <list>
#include <vector>

#include "kelvani/export.h"
#include "kelvani/legacy/point.h"

class KELVANI_API kFace {
public:
    // Solves A x = b on the leading dimension x dimension block by Gaussian elimination with the
    // face's pivoting rule (a row exchange when the pivot is below 0.001 in magnitude). Singular
    // systems are not detected: their infinities and NaN are returned as they come. Throws
    // kelvani::Error when A or b is smaller than the system.
    std::vector<float> SolveLinearSystem(std::vector<std::vector<float>> A, std::vector<float> b) const;

    int dimension = 0;
    int k = 0;
    Vector normal;
    std::list<int> block_starts;
    std::list<int> block_sizes;
    std::vector<int> permutation;
};
