// One pass of a facet's neighbours: each admissible split of its blocks written as a ridge over the
// slot's storage, its rotation direction turned to follow the split block's span, and the ridge rotated
// into the next facet. Splits are built in batches of 64, side by side on large clouds, and handed on in
// generation order, so the pass is the same for any thread count.

#include "engine/walk/candidates.h"

#include <bitset>
#include <cmath>
#include <cstddef>
#include <exception>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/dynamic_bitset.hpp>
#include <tbb/parallel_for.h>

#include "engine/walk/candidate_slots.h"
#include "engine/walk/face_layout.h"
#include "engine/walk/face_operations.h"
#include "engine/walk/rotation_step.h"
#include "geometry/small_array.h"
#include "kelvani/legacy/error.h"

namespace kelvani {

namespace {

// Writes `values` into `list`, reusing its nodes: only a longer list allocates, only a shorter frees.
template <std::size_t N>
void AssignReusingNodes(std::list<int>& list, const SmallArray<int, N>& values, std::size_t count) {
    auto node = list.begin();
    std::size_t i = 0;
    for (; i < count && node != list.end(); ++i, ++node) *node = values[i];
    list.erase(node, list.end());
    for (; i < count; ++i) list.push_back(values[i]);
}

}  // namespace

void SplitBlockInto(const Facet& facet, std::size_t index, int a, int b, unsigned long code, kFace& ridge) {
    ridge.dimension = facet.dimension;
    ridge.normal = facet.normal;
    ridge.k = facet.k > 0 ? facet.k - 1 : 0;
    ridge.permutation = facet.permutation;

    const int m = static_cast<int>(std::bitset<kMaxBlockSize>(code).count());
    const std::size_t block_count = facet.block_starts.size() + 1;
    SmallArray<int, 8> starts(block_count);
    SmallArray<int, 8> sizes(block_count);
    std::size_t count = 0;
    const auto add = [&](int start, int size) {
        starts[count] = start;
        sizes[count] = size;
        ++count;
    };
    auto start = facet.block_starts.begin();
    auto size = facet.block_sizes.begin();
    for (std::size_t i = 0; i < facet.block_starts.size(); ++i, ++start, ++size) {
        if (i != index) {
            add(*start, *size);
            continue;
        }
        if (m > 1) add(a, m);
        if (b - m > 1) add(a + m, b - m);
    }
    AssignReusingNodes(ridge.block_starts, starts, count);
    AssignReusingNodes(ridge.block_sizes, sizes, count);

    int next_set = a;
    int next_clear = a + b - 1;
    for (int bit = 0; bit < b; ++bit) {
        const int member = facet.permutation[static_cast<std::size_t>(a + bit)];
        if ((code >> bit) & 1ul) {
            ridge.permutation[static_cast<std::size_t>(next_set++)] = member;
        } else {
            ridge.permutation[static_cast<std::size_t>(next_clear--)] = member;
        }
    }
}

kFace SplitBlock(const Facet& facet, std::size_t index, int a, int b, const boost::dynamic_bitset<>& code) {
    kFace ridge;
    SplitBlockInto(facet, index, a, b, code.to_ulong(), ridge);
    return ridge;
}

bool SplitIsAdmissible(const std::vector<float>& weights, int a, int b, int m) {
    const auto at = [&weights](int position) { return weights[static_cast<std::size_t>(position)]; };
    const bool left_ok = m == 1 || at(a + m - 1) > at(a);
    const bool right_ok = b - m == 1 || at(a + b - 1) > at(a + m);
    return left_ok && right_ok;
}

namespace {

// r . s for the span vector s of a ridge, the point at the block's last position minus the point at
// its first: each difference rounded, then the products summed from index 0 upward.
template <typename S>
S DotWithSpan(const WalkCloud<S>& cloud, const FaceOf<S>& ridge, int a, int b, const VectorOf<S>& r) {
    const S* last = cloud.point(ridge.permutation[static_cast<std::size_t>(a + b - 1)]);
    const S* first = cloud.point(ridge.permutation[static_cast<std::size_t>(a)]);
    S sum = S(0);
    for (int j = 0; j < cloud.dimension(); ++j) {
        const S span = last[j] - first[j];
        sum = sum + r.coordinates[static_cast<std::size_t>(j)] * span;
    }
    return sum;
}

// Splits built side by side in one batch.
constexpr std::size_t kCandidateBatch = 64;

// Builds in `slot` the neighbour across the ridge of `split`, if its rotation finds a critical vector.
// The ridge is written over the slot's last neighbour, whose storage it reuses, and turned into the
// new neighbour where it lies.
template <typename S>
void BuildNeighbourAcross(const WalkCloud<S>& cloud, const FacetOf<S>& facet, const Split& split,
                          SplitBlockVectors split_block_vectors, CandidateSlot<S>& slot) {
    slot.has_neighbour = false;
    slot.turned_inside_block = false;
    slot.error = nullptr;
    const S orientation_bound = static_cast<S>(-1e-5f);
    const PositionRange block{split.a, split.a + split.b - 1};
    std::optional<PositionRange> excluded;
    if (split_block_vectors == SplitBlockVectors::kExcluded) excluded = block;
    FacetOf<S>& neighbour = slot.facet;
    FaceOf<S>& ridge = neighbour;
    SplitBlockInto(facet, split.index, split.a, split.b, split.code, ridge);
    VectorOf<S>& rotation = slot.rotation;
    WriteRotationDirection(cloud, ridge, rotation);
    if (DotWithSpan(cloud, ridge, split.a, split.b, rotation) < orientation_bound) {
        for (S& x : rotation.coordinates) x = -x;
    }
    CriticalPair chosen{};
    if (!TryRemoveOneDoFInPlace(cloud, ridge, rotation, excluded, &chosen, slot.groups)) return;
    const auto inside = [&block](int position) { return block.first <= position && position <= block.last; };
    slot.turned_inside_block = inside(chosen.first_position) && inside(chosen.second_position);
    // What a visitor may have added to the slot's last neighbour.
    neighbour.vertices.clear();
    neighbour.non_triangular = false;
    CompleteFacet(cloud, neighbour);
    slot.has_neighbour = true;
}

// The candidates of the batch of splits in `slots`, one slot each in the batch's order: each is built
// on its own from the facet and the cloud, so they can be built side by side and still come out the
// same.
template <typename S>
void BuildCandidates(const WalkCloud<S>& cloud, const FacetOf<S>& facet, SplitBlockVectors split_block_vectors,
                     CandidateSlots<S>& slots) {
    const std::vector<Split>& splits = slots.splits;
    if (slots.slots.size() < splits.size()) slots.slots.resize(splits.size());
    const auto build = [&](std::size_t i) {
        CandidateSlot<S>& slot = slots.slots[i];
        try {
            BuildNeighbourAcross(cloud, facet, splits[i], split_block_vectors, slot);
        } catch (...) {
            slot.error = std::current_exception();
        }
    };
    // Small clouds build faster than threads start.
    if (splits.size() > 1 && cloud.point_count() >= kParallelCandidatePoints) {
        tbb::parallel_for(std::size_t{0}, splits.size(), build);
    } else {
        for (std::size_t i = 0; i < splits.size(); ++i) build(i);
    }
}

// A slot set taken from the cloud's pool for one pass and given back after it, also when it throws.
template <typename S>
class SlotLease {
public:
    explicit SlotLease(CandidateSlotPool<S>& pool) : pool_(pool), slots_(pool.Take()) {}
    ~SlotLease() { pool_.Give(std::move(slots_)); }
    SlotLease(const SlotLease&) = delete;
    SlotLease& operator=(const SlotLease&) = delete;

    CandidateSlots<S>& operator*() const { return *slots_; }

private:
    CandidateSlotPool<S>& pool_;
    std::unique_ptr<CandidateSlots<S>> slots_;
};

}  // namespace

template <typename S>
void ForEachCandidate(const WalkCloud<S>& cloud, const FacetOf<S>& facet, SplitBlockVectors split_block_vectors,
                      const std::function<void(FacetOf<S>&)>& visit, IncludedPassMemo* memo) {
    // The ridges split from the facet share its layout up to exchanges inside a block, and their
    // rotation steps keep it fitting: one check here covers every candidate.
    CheckFaceLayout(cloud.engine(), facet);
    // Splits are gathered in generation order and built a batch at a time (a batch bounds the memory
    // of candidates held at once), then handed to `visit` in that order.
    const bool recording = memo && split_block_vectors == SplitBlockVectors::kIncluded;
    const bool replaying = memo && split_block_vectors == SplitBlockVectors::kExcluded;
    if (recording) memo->turned_inside_block.clear();
    std::size_t split_number = 0;  // of the admissible splits, in generation order
    const auto repeats_included_pass = [&](std::size_t number) {
        return replaying && number < memo->turned_inside_block.size() && !memo->turned_inside_block[number];
    };
    const SlotLease<S> lease(cloud.workspace().CandidateSlotSets());
    CandidateSlots<S>& slots = *lease;
    std::vector<Split>& batch = slots.splits;
    batch.clear();
    const auto flush = [&] {
        BuildCandidates(cloud, facet, split_block_vectors, slots);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            CandidateSlot<S>& candidate = slots.slots[i];
            if (candidate.error) std::rethrow_exception(candidate.error);
            if (recording) memo->turned_inside_block.push_back(candidate.turned_inside_block);
            if (candidate.has_neighbour) visit(candidate.facet);
        }
        batch.clear();
    };
    auto start = facet.block_starts.begin();
    auto size = facet.block_sizes.begin();
    for (std::size_t index = 0; start != facet.block_starts.end(); ++index, ++start, ++size) {
        const int a = *start;
        const int b = *size;
        if (b > kMaxBlockSize) {
            flush();
            throw Error("a face of the region has " + std::to_string(b) + " tied positions in one block; at most " +
                        std::to_string(kMaxBlockSize) + " can be split (the data are too degenerate)");
        }
        const double code_end = std::pow(2.0, b) - 1.5;
        for (int s = 1; code_end > s; ++s) {
            const int m = static_cast<int>(std::bitset<kMaxBlockSize>(static_cast<unsigned long>(s)).count());
            if (!SplitIsAdmissible(cloud.weights(), a, b, m)) continue;
            if (repeats_included_pass(split_number++)) continue;
            batch.push_back(Split{index, a, b, static_cast<unsigned long>(s)});
            if (batch.size() == kCandidateBatch) flush();
        }
    }
    flush();
}

template void ForEachCandidate(const WalkCloud<float>&, const Facet&, SplitBlockVectors,
                               const std::function<void(Facet&)>&, IncludedPassMemo*);

void ForEachCandidate(const ProcessAg& engine, const Facet& facet, SplitBlockVectors split_block_vectors,
                      const std::function<void(const Facet&)>& visit) {
    ForEachCandidate(WalkCloud<float>(engine), facet, split_block_vectors, visit);
}

}  // namespace kelvani
