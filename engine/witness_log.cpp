#include "engine/witness_log.h"

#include <algorithm>
#include <cmath>

namespace kelvani {
namespace {

// Front facets witness best with the largest ray parameters, back facets with the smallest.
bool LargerFirst(float a, float b) { return a > b; }
bool SmallerFirst(float a, float b) { return a < b; }

}  // namespace

void WitnessLog::Observe(const Facet& facet) {
    const float uc = Dot(facet.normal, c_);
    if (!std::isfinite(uc) || uc == 0.0f) return;
    const float t = RayParameter(facet, c_);
    if (std::isnan(t)) return;
    if (uc < 0.0f) {
        Keep(front_, facet, t, LargerFirst);
    } else {
        Keep(back_, facet, t, SmallerFirst);
    }
}

void WitnessLog::Merge(const WitnessLog& later) {
    for (const auto& [t, facet] : later.front_) Keep(front_, facet, t, LargerFirst);
    for (const auto& [t, facet] : later.back_) Keep(back_, facet, t, SmallerFirst);
}

std::list<Facet> WitnessLog::Facets() const {
    std::list<Facet> facets;
    for (const auto& kept : front_) facets.push_back(kept.second);
    for (const auto& kept : back_) facets.push_back(kept.second);
    return facets;
}

template <typename Better>
void WitnessLog::Keep(Kept& kept, const Facet& facet, float t, Better better) {
    if (kept.size() == kKept && !better(t, kept.back().first)) return;
    auto place = std::find_if(kept.begin(), kept.end(), [&](const auto& entry) { return better(t, entry.first); });
    kept.insert(place, {t, facet});
    if (kept.size() > kKept) kept.pop_back();
}

}  // namespace kelvani
