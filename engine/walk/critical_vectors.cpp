// The groups of a face's ordering (its blocks, and the free runs cut at every rise of the weight) and
// the exported list of the critical pairs' difference vectors built from them.

#include "engine/walk/critical_vectors.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/walk/face_layout.h"
#include "kelvani/legacy/facet.h"
#include "kelvani/legacy/point.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani {

template <typename S>
void WriteCriticalGroups(const WalkCloud<S>& cloud, const FaceOf<S>& face, std::vector<PositionGroup>& groups) {
    const WeightTies& ties = cloud.weight_ties();
    // Every free run adds a group for each rise inside it, and there are at most as many free runs
    // as blocks plus one.
    groups.clear();
    const std::size_t bound = 2 * face.block_starts.size() + 1 + ties.rises.size();
    groups.reserve(std::min(static_cast<std::size_t>(cloud.point_count()), bound));

    // Free positions from ... to-1: a group starts at `from` whatever the weights, and again at every
    // rise of the weight after it. Those are the tie groups of all positions from the one holding
    // `from` to the one holding to-1, cut to the run.
    const auto add_free_run = [&](int from, int to) {
        const auto first = ties.groups.begin() + static_cast<std::ptrdiff_t>(ties.GroupOf(from));
        const auto last = ties.groups.begin() + static_cast<std::ptrdiff_t>(ties.GroupOf(to - 1));
        const std::size_t at = groups.size();
        groups.insert(groups.end(), first, last + 1);
        groups[at].first = from;
        groups.back().last = to - 1;
    };

    int free_from = 0;
    auto size = face.block_sizes.begin();
    for (const int start : face.block_starts) {
        if (free_from < start) add_free_run(free_from, start);
        groups.push_back(PositionGroup{start, start, true});
        free_from = start + *size;
        ++size;
    }
    if (free_from < cloud.point_count()) add_free_run(free_from, cloud.point_count());
}

template void WriteCriticalGroups(const WalkCloud<float>&, const FaceOf<float>&, std::vector<PositionGroup>&);

template <typename S>
std::vector<PositionGroup> CriticalGroups(const WalkCloud<S>& cloud, const FaceOf<S>& face) {
    std::vector<PositionGroup> groups;
    WriteCriticalGroups(cloud, face, groups);
    return groups;
}

template std::vector<PositionGroup> CriticalGroups(const WalkCloud<float>&, const FaceOf<float>&);

std::vector<DataVector> CriticalVectors(const WalkCloud<float>& cloud, const Facet& facet) {
    const std::vector<PositionGroup> groups = CriticalGroups(cloud, facet);
    std::vector<DataVector> vectors;
    ForEachCriticalPair(groups, [&](const CriticalPair& pair) {
        DataVector v;
        v.dimension = cloud.dimension();
        v.coordinates.resize(static_cast<std::size_t>(cloud.dimension()));
        PairDifference(cloud, facet.permutation, pair, v.coordinates.data());
        v.first_position = pair.first_position;
        v.second_position = pair.second_position;
        v.first_in_block = pair.first_in_block;
        v.second_in_block = pair.second_in_block;
        vectors.push_back(std::move(v));
    });
    return vectors;
}

}  // namespace kelvani
