// The counts and slices of the critical pairs' order.
#include "engine/walk/pair_search/critical_pair_order.h"

#include <cstddef>
#include <vector>

namespace kelvani {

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
