// The exported kFace's linear solver, handed to the shared single-precision Gaussian elimination of
// geometry/linear_system.h.

#include "kelvani/legacy/kface.h"

#include <utility>

#include "geometry/linear_system.h"

std::vector<float> kFace::SolveLinearSystem(std::vector<std::vector<float>> A, std::vector<float> b) const {
    return kelvani::SolveLinearSystem<float>(dimension, A, std::move(b));
}
