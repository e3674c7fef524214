// The candidate neighbours of a facet: every admissible split of each of its blocks turned into a ridge
// and rotated across it into the next facet.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <boost/dynamic_bitset.hpp>

#include "engine/walk/walk_cloud.h"
#include "engine/walk/walk_types.h"
#include "kelvani/legacy/facet.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani {

// Longest block whose splits are enumerated. A block of b positions has 2^b - 2 splits; a block
// this long means the data are far more degenerate than any sound problem the walk can finish.
inline constexpr int kMaxBlockSize = 20;

// The cloud size from which candidates are built side by side: below it, starting work on other
// threads costs more than it saves.
inline constexpr int kParallelCandidatePoints = 1000;

// How the rotation of each ridge treats the critical vectors of the block it split.
enum class SplitBlockVectors {
    kIncluded,  // every critical vector can stop the turn
    kExcluded,  // vectors with both positions inside the split block take no part
};

// The ridge obtained by splitting the block (a, b), the `index`-th of the facet's block lists, by the
// subset `code` of its members (bit i: the member at position a + i): the set members go to positions
// a, a+1, ... in bit order, the clear ones to a+b-1, a+b-2, ... in bit order, and the block is replaced
// by its two parts (a part of one position is not listed).
kFace SplitBlock(const Facet& facet, std::size_t index, int a, int b, const boost::dynamic_bitset<>& code);

// The same ridge written into `ridge`, whose vectors and list nodes are reused, for a code of at most
// kMaxBlockSize bits given as a number.
void SplitBlockInto(const Facet& facet, std::size_t index, int a, int b, unsigned long code, kFace& ridge);

// Whether the split of the block (a, b) at m leaves acceptable parts: each has one position or its last
// weight is greater than its first.
bool SplitIsAdmissible(const std::vector<float>& weights, int a, int b, int m);

// What a kIncluded pass over a facet tells a kExcluded pass over the same facet after it: for each
// admissible split in generation order, whether its rotation step turned to a critical vector with
// both positions inside the split block. Only those splits can have another neighbour without the
// block's vectors. For every other split, leaving them out takes away no vector the step chose, so it
// chooses the same one (the first with the smallest ratio of its kind, among fewer vectors too) and
// the neighbour is the same, or none again.
struct IncludedPassMemo {
    std::vector<bool> turned_inside_block;
};

// Builds every admissible neighbour of `facet` in the cloud's precision and hands each, with its
// member_h set, to `visit` in generation order (blocks in list order, subset codes increasing); the
// neighbour is not read again, so `visit` may take it. On clouds of kParallelCandidatePoints or more
// the neighbours are built side by side, a batch of splits at a time, in the task arena the caller
// runs in; the result is the same on any number of threads. A ridge whose rotation finds no critical
// vector has no neighbour and is passed over. Throws kelvani::Error for a block longer than
// kMaxBlockSize, after visiting the neighbours before it.
// With `memo`, a kIncluded pass records into it, and a kExcluded pass builds and visits only the
// splits it names (and any it does not reach): the neighbours that repeat the kIncluded pass's are
// left out.
template <typename S>
void ForEachCandidate(const WalkCloud<S>& cloud, const FacetOf<S>& facet, SplitBlockVectors split_block_vectors,
                      const std::function<void(FacetOf<S>&)>& visit, IncludedPassMemo* memo = nullptr);

// The same on the engine's own data.
void ForEachCandidate(const ProcessAg& engine, const Facet& facet, SplitBlockVectors split_block_vectors,
                      const std::function<void(const Facet&)>& visit);

}  // namespace kelvani
