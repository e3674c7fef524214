#include "engine/critical_vectors.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/face_layout.h"
#include "kelvani/facet.h"
#include "kelvani/point.h"
#include "kelvani/process_ag.h"

namespace kelvani {
namespace {

template <typename Face>
std::vector<PositionGroup> GroupsOf(const ProcessAg& engine, const Face& face) {
    const float* w = engine.weights.data();
    // Every group holds a position of its own, so there are at most n. Writing through a plain
    // pointer and trimming once is several times faster than growing the vector group by group.
    std::vector<PositionGroup> groups(static_cast<std::size_t>(engine.point_count));
    PositionGroup* next = groups.data();

    // Free positions from ... to-1: a group starts at `from` whatever the weights, and again at every
    // strict rise of the weight (a NaN weight starts none).
    const auto add_free_run = [&](int from, int to) {
        int group_start = from;
        for (int j = from + 1; j < to; ++j) {
            if (w[j] > w[j - 1]) {
                *next++ = PositionGroup{group_start, j - 1, false};
                group_start = j;
            }
        }
        *next++ = PositionGroup{group_start, to - 1, false};
    };

    int free_from = 0;
    auto size = face.block_sizes.begin();
    for (const int start : face.block_starts) {
        if (free_from < start) add_free_run(free_from, start);
        *next++ = PositionGroup{start, start, true};
        free_from = start + *size;
        ++size;
    }
    if (free_from < engine.point_count) add_free_run(free_from, engine.point_count);
    groups.resize(static_cast<std::size_t>(next - groups.data()));
    return groups;
}

}  // namespace

std::vector<PositionGroup> CriticalGroups(const ProcessAg& engine, const kFace& face) { return GroupsOf(engine, face); }

std::vector<PositionGroup> CriticalGroups(const ProcessAg& engine, const DoubleFace& face) {
    return GroupsOf(engine, face);
}

long long CriticalPairCount(const std::vector<PositionGroup>& groups) {
    long long count = 0;
    for (std::size_t g = 0; g + 1 < groups.size(); ++g) count += PairCount(groups[g], groups[g + 1]);
    return count;
}

std::vector<CriticalPairPlace> CriticalPairSlices(const std::vector<PositionGroup>& groups, long long slice) {
    std::vector<CriticalPairPlace> places{{0, 0}};
    long long taken = 0;  // pairs of the current slice before group pair g
    for (std::size_t g = 0; g + 1 < groups.size(); ++g) {
        const long long pairs = PairCount(groups[g], groups[g + 1]);
        long long offset = slice - taken;  // where the next slice begins within this group pair
        for (; offset < pairs; offset += slice) places.push_back({g, offset});
        taken = pairs - (offset - slice);
    }
    places.push_back(EndOfCriticalPairs(groups));
    return places;
}

}  // namespace kelvani

std::vector<DataVector> ProcessAg::GetCriticalVectors(Facet facet) const {
    kelvani::CheckFaceLayout(*this, facet);
    const std::vector<kelvani::PositionGroup> groups = kelvani::CriticalGroups(*this, facet);
    const kelvani::WalkCloud<float> cloud(*this);
    std::vector<DataVector> vectors;
    kelvani::ForEachCriticalPair(groups, [&](const kelvani::CriticalPair& pair) {
        DataVector v;
        v.dimension = dimension;
        v.coordinates.resize(static_cast<std::size_t>(dimension));
        kelvani::PairDifference(cloud, facet.permutation, pair, v.coordinates.data());
        v.first_position = pair.first_position;
        v.second_position = pair.second_position;
        v.first_in_block = pair.first_in_block;
        v.second_in_block = pair.second_in_block;
        vectors.push_back(std::move(v));
    });
    return vectors;
}
