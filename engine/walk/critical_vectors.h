// The critical pairs of a face's ordering: the positions in neighbouring groups whose point
// differences can stop the turn of the face's normal. One definition of their order serves both the
// exported list of difference vectors and the rotation step, which visits the pairs without copies.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/walk/pair_search/critical_pair_order.h"
#include "engine/walk/walk_cloud.h"
#include "engine/walk/walk_types.h"
#include "kelvani/legacy/facet.h"
#include "kelvani/legacy/kface.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani {

// The groups of the face's ordering in ascending position: each block, and the free positions between
// and around the blocks split wherever the weight rises (w[j] > w[j-1]). The face's layout must fit
// the engine (CheckFaceLayout).
template <typename S>
std::vector<PositionGroup> CriticalGroups(const WalkCloud<S>& cloud, const FaceOf<S>& face);

// The same written into `groups`, whose storage is reused.
template <typename S>
void WriteCriticalGroups(const WalkCloud<S>& cloud, const FaceOf<S>& face, std::vector<PositionGroup>& groups);

// The difference vectors of the critical pairs of `facet`'s ordering, in the pairs' order, each with
// its two positions and their groups' kinds. The facet's layout must fit the engine.
std::vector<DataVector> CriticalVectors(const WalkCloud<float>& cloud, const Facet& facet);

// difference[j] := x[perm[second]][j] - x[perm[first]][j] for j = 0 ... d-1, in the cloud's precision.
template <typename S>
void PairDifference(const WalkCloud<S>& cloud, const std::vector<int>& permutation, const CriticalPair& pair,
                    S* difference) {
    const S* from = cloud.point(permutation[static_cast<std::size_t>(pair.first_position)]);
    const S* to = cloud.point(permutation[static_cast<std::size_t>(pair.second_position)]);
    for (int j = 0; j < cloud.dimension(); ++j) difference[j] = to[j] - from[j];
}

}  // namespace kelvani
