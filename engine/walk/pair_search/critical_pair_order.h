// The vocabulary of a rotation step's pair search: the steps (groups) of a face's ordering, the
// critical pairs of positions in neighbouring groups and the one order in which every pass visits
// them, and the bounds of the ratios the passes select.
#pragma once

#include <cstddef>
#include <vector>

namespace kelvani {

// Positions first ... last that count as one step of the ordering: a block of the face, represented
// by its first position alone (first == last), or a tie group of free positions.
struct PositionGroup {
    int first;
    int last;
    bool is_block;
};

// Two positions from neighbouring groups, first_position < second_position, with the kinds of their
// groups.
struct CriticalPair {
    int first_position;
    int second_position;
    bool first_in_block;
    bool second_in_block;
};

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

// The ratio bounds of a rotation step's selection passes: below `smallest` in magnitude a ratio is
// rounding noise of a critical vector orthogonal to the normal; past `square_overflow` the turned
// normal's t * t overflows.
template <typename S>
struct TurnRatioBounds;

template <>
struct TurnRatioBounds<float> {
    static constexpr float smallest = 1e-7f;
    static constexpr float square_overflow = 1e18f;
};

// The first pass of a rotation step takes ratios below this bound; also where the smallest ratio's
// search begins.
template <typename S>
constexpr S kFirstPassBound = static_cast<S>(1000001.0f);

// A range of positions, both ends included.
struct PositionRange {
    int first;
    int last;
};

}  // namespace kelvani
