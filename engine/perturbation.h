// Tied clouds broken up: slightly perturbed copies of the engine's data, and the dimension the data
// actually span.
#pragma once

#include "engine/weighted_cloud.h"
#include "kelvani/process_ag.h"

namespace kelvani {

// The dimension of the affine hull of the data: the numerical rank of the centred points.
int AffineRank(const WeightedCloud& cloud);

// The engine with every coordinate moved by a deterministic pseudo-random amount of up to 1e-3 of the
// cloud's radius, different for each attempt: enough to break ties for single-precision arithmetic.
ProcessAg Perturbed(const ProcessAg& engine, int attempt);

}  // namespace kelvani
