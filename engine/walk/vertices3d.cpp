// Corners of the recorded facets of a three-dimensional region.
//
// A facet in three dimensions has two defining vectors, so its ordering has either two blocks of two
// interchangeable positions (the facet is a parallelogram) or one block of three (a hexagon, or a
// triangle when the block's middle weight equals one of the other two). Exchanging neighbouring
// positions inside the blocks of a working copy of the ordering moves from one corner to the next
// along an edge, so every facet's corners come out in boundary order.

#include <list>
#include <optional>
#include <utility>
#include <vector>

#include "engine/walk/vertices3d.h"

#include "kelvani/legacy/process_ag.h"

namespace {

// An exchange of the points at two positions of the working ordering.
struct Exchange {
    int first;
    int second;
};

// How a facet's corners are visited: the first corner is the facet's own ordering, each exchange
// leads to the next.
struct CornerWalk {
    bool non_triangular;
    std::vector<Exchange> exchanges;
};

// True when the block [start, start + size) lies inside the positions 0 .. n-1.
bool BlockInside(int start, int size, int n) { return start >= 0 && start <= n - size; }

// True when the ordering has n entries, each an index into data.
bool IsOrderingOfData(const std::vector<int>& permutation, int n, int data_count) {
    if (static_cast<int>(permutation.size()) != n) return false;
    for (int index : permutation) {
        if (index < 0 || index >= data_count) return false;
    }
    return true;
}

// The walk around a facet with two blocks of two positions starting at s1 and s2.
CornerWalk ParallelogramWalk(int s1, int s2) {
    return {true, {{s1, s1 + 1}, {s2, s2 + 1}, {s1, s1 + 1}}};
}

// The walk around a facet with one block of three positions starting at a, chosen by which of the
// block's weights are equal (single-precision equality, so a NaN weight equals nothing).
CornerWalk BlockOfThreeWalk(int a, const std::vector<float>& w) {
    if (w[a + 1] == w[a]) {
        // Each of the three points once at position a + 2, the one whose weight differs.
        return {false, {{a, a + 2}, {a + 1, a + 2}}};
    }
    if (w[a + 1] == w[a + 2]) {
        // Each of the three points once at position a, the one whose weight differs.
        return {false, {{a, a + 2}, {a, a + 1}}};
    }
    // All six orderings of the block: pqr, qpr, qrp, rqp, rpq, prq.
    return {true, {{a, a + 1}, {a + 1, a + 2}, {a, a + 1}, {a + 1, a + 2}, {a, a + 1}}};
}

// The corner walk of a facet of a three-dimensional region, or nothing when the facet is not of that
// form (other block sizes or counts, overlapping blocks, positions outside 0 .. n-1, an ordering
// that is not n indices into the data): such a facet cannot be walked safely and gets no corners.
std::optional<CornerWalk> PlanCornerWalk(const Facet& facet, const ProcessAg& engine) {
    const int n = engine.point_count;
    if (!IsOrderingOfData(facet.permutation, n, static_cast<int>(engine.data.size()))) return std::nullopt;
    if (facet.block_starts.size() != facet.block_sizes.size()) return std::nullopt;
    if (static_cast<int>(engine.weights.size()) < n) return std::nullopt;

    const std::vector<int> starts(facet.block_starts.begin(), facet.block_starts.end());
    const std::vector<int> sizes(facet.block_sizes.begin(), facet.block_sizes.end());
    if (starts.size() == 2 && sizes[0] == 2 && sizes[1] == 2) {
        const int s1 = starts[0];
        const int s2 = starts[1];
        const bool disjoint = s1 + 1 < s2 || s2 + 1 < s1;
        if (!disjoint || !BlockInside(s1, 2, n) || !BlockInside(s2, 2, n)) return std::nullopt;
        return ParallelogramWalk(s1, s2);
    }
    if (starts.size() == 1 && sizes[0] == 3 && BlockInside(starts[0], 3, n)) {
        return BlockOfThreeWalk(starts[0], engine.weights);
    }
    return std::nullopt;
}

ExtremePoint CornerFor(const ProcessAg& engine, const std::vector<int>& ordering) {
    ExtremePoint corner;
    corner.dimension = engine.dimension;
    corner.coordinates = engine.CurrentExtremePoint(ordering);
    return corner;
}

// Appends to the facet's vertices the corner of its ordering and of every ordering the walk's
// exchanges lead to; the facet's own ordering is left as it is.
void AppendCorners(const ProcessAg& engine, const CornerWalk& walk, Facet& facet) {
    std::vector<int> ordering = facet.permutation;
    facet.vertices.push_back(CornerFor(engine, ordering));
    for (const Exchange& exchange : walk.exchanges) {
        std::swap(ordering[exchange.first], ordering[exchange.second]);
        facet.vertices.push_back(CornerFor(engine, ordering));
    }
    facet.non_triangular = walk.non_triangular;
}

}  // namespace

namespace kelvani {

void AddCorners3d(const ProcessAg& engine, std::list<Facet>& facets) {
    if (engine.dimension != 3) return;
    for (Facet& facet : facets) {
        if (const std::optional<CornerWalk> walk = PlanCornerWalk(facet, engine)) AppendCorners(engine, *walk, facet);
    }
}

}  // namespace kelvani
