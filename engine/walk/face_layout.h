// Checks that a face's positions can be looked up in the engine before an operation indexes with them.
#pragma once

#include <vector>

#include "kelvani/legacy/kface.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani {

// Throws kelvani::Error unless the engine holds point_count points and weights and `permutation` has
// point_count entries, each the index of one of the points (entries may repeat).
void CheckPermutation(const ProcessAg& engine, const std::vector<int>& permutation);

// CheckPermutation on the face's permutation, and its block lists are parallel and describe ascending,
// disjoint runs of positions inside 0 ... n-1.
void CheckFaceLayout(const ProcessAg& engine, const kFace& face);

}  // namespace kelvani
