// The critical pairs of a face's ordering: the positions in neighbouring groups whose point
// differences can stop the turn of the face's normal. One definition of their order serves both the
// exported list of difference vectors and the rotation step, which visits the pairs without copies.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/position_group.h"
#include "engine/walk_cloud.h"
#include "engine/walk_types.h"
#include "kelvani/kface.h"
#include "kelvani/process_ag.h"

namespace kelvani {

// Two positions from neighbouring groups, first_position < second_position, with the kinds of their
// groups.
struct CriticalPair {
    int first_position;
    int second_position;
    bool first_in_block;
    bool second_in_block;
};

// The groups of the face's ordering in ascending position: each block, and the free positions between
// and around the blocks split wherever the weight rises (w[j] > w[j-1]). The face's layout must fit
// the engine (CheckFaceLayout).
template <typename S>
std::vector<PositionGroup> CriticalGroups(const WalkCloud<S>& cloud, const FaceOf<S>& face);

// The same written into `groups`, whose storage is reused.
template <typename S>
void WriteCriticalGroups(const WalkCloud<S>& cloud, const FaceOf<S>& face, std::vector<PositionGroup>& groups);

// How many pairs two neighbouring groups make.
inline long long PairCount(const PositionGroup& earlier, const PositionGroup& later) {
    return static_cast<long long>(earlier.last - earlier.first + 1) * (later.last - later.first + 1);
}

// A place in the order of the critical pairs: the pair numbered `offset` (from 0, by the earlier
// position, then by the later one) of the pairs between groups `group` and `group + 1`.
struct CriticalPairPlace {
    std::size_t group;
    long long offset;
};

// The end of the order, past its last pair.
inline CriticalPairPlace EndOfCriticalPairs(const std::vector<PositionGroup>& groups) { return {groups.size(), 0}; }

// Calls visit(CriticalPair) for the pairs of positions in neighbouring groups from place `from` up to,
// not including, place `to`: by group pair, then by the earlier position, then by the later one.
template <typename Visit>
void ForEachCriticalPairBetween(const std::vector<PositionGroup>& groups, CriticalPairPlace from, CriticalPairPlace to,
                                Visit&& visit) {
    // The groups are read into locals: what `visit` stores cannot change them.
    const PositionGroup* const group = groups.data();
    const std::size_t count = groups.size();
    for (std::size_t g = from.group; g + 1 < count && g <= to.group; ++g) {
        const PositionGroup earlier = group[g];
        const PositionGroup later = group[g + 1];
        const long long later_size = later.last - later.first + 1;
        const long long first = g == from.group ? from.offset : 0;
        const long long last = g == to.group ? to.offset : (earlier.last - earlier.first + 1) * later_size;
        int a = earlier.first + static_cast<int>(first / later_size);
        int b = later.first + static_cast<int>(first % later_size);
        for (long long k = first; k < last; ++k) {
            visit(CriticalPair{a, b, earlier.is_block, later.is_block});
            if (++b > later.last) {
                b = later.first;
                ++a;
            }
        }
    }
}

// Calls visit(CriticalPair) for every pair of positions in neighbouring groups, in the order above.
template <typename Visit>
void ForEachCriticalPair(const std::vector<PositionGroup>& groups, Visit&& visit) {
    ForEachCriticalPairBetween(groups, {0, 0}, EndOfCriticalPairs(groups), visit);
}

// How many pairs the order holds.
long long CriticalPairCount(const std::vector<PositionGroup>& groups);

// Cuts the order of the pairs into slices of `slice` pairs (the last one shorter): the places where
// the slices begin, then the end of the order.
std::vector<CriticalPairPlace> CriticalPairSlices(const std::vector<PositionGroup>& groups, long long slice);

// The pairs of ForEachCriticalPair in the same order, handed to visit(const CriticalPair* pairs, int
// count) up to kCriticalPairChunk at a time, so that a chunk's arithmetic can run without the
// selection's branches in between.
inline constexpr int kCriticalPairChunk = 256;

template <typename Visit>
void ForEachCriticalPairChunkBetween(const std::vector<PositionGroup>& groups, CriticalPairPlace from,
                                     CriticalPairPlace to, Visit&& visit) {
    CriticalPair chunk[kCriticalPairChunk];
    int count = 0;
    ForEachCriticalPairBetween(groups, from, to, [&](const CriticalPair& pair) {
        chunk[count++] = pair;
        if (count == kCriticalPairChunk) {
            visit(static_cast<const CriticalPair*>(chunk), count);
            count = 0;
        }
    });
    if (count > 0) visit(static_cast<const CriticalPair*>(chunk), count);
}

template <typename Visit>
void ForEachCriticalPairChunk(const std::vector<PositionGroup>& groups, Visit&& visit) {
    ForEachCriticalPairChunkBetween(groups, {0, 0}, EndOfCriticalPairs(groups), visit);
}

// difference[j] := x[perm[second]][j] - x[perm[first]][j] for j = 0 ... d-1, in the cloud's precision.
template <typename S>
void PairDifference(const WalkCloud<S>& cloud, const std::vector<int>& permutation, const CriticalPair& pair,
                    S* difference) {
    const S* from = cloud.point(permutation[static_cast<std::size_t>(pair.first_position)]);
    const S* to = cloud.point(permutation[static_cast<std::size_t>(pair.second_position)]);
    for (int j = 0; j < cloud.dimension(); ++j) difference[j] = to[j] - from[j];
}

}  // namespace kelvani
