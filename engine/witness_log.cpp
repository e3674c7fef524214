/*
 * Splits observed facets into front and back by the sign of normal . c and keeps at most kKept in
 * each list, best ray parameter first. Observe and Keeps both classify through Place and decide
 * through Admits, so they agree while the lists are unchanged. Merge replays another log's entries
 * through Keep.
 */
#include "engine/witness_log.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kelvani {
namespace {

// Front facets witness best with the largest ray parameters, back facets with the smallest.
bool LargerFirst(float a, float b) { return a > b; }
bool SmallerFirst(float a, float b) { return a < b; }

}  // namespace

std::optional<WitnessLog::Placement> WitnessLog::Place(const Vector& normal, float member_h) const {
    const float uc = Dot(normal, c_);
    if (!std::isfinite(uc) || uc == 0.0f) return std::nullopt;
    const float t = RayParameter<float>(normal, member_h, c_);
    // NaN compares false both ways and would break the order of the lists; an infinite t still
    // orders, so it passes.
    if (std::isnan(t)) return std::nullopt;
    return Placement{uc < 0.0f, t};
}

void WitnessLog::Observe(const Facet& facet) {
    const std::optional<Placement> place = Place(facet.normal, facet.member_h);
    if (!place) return;
    if (place->front) {
        Keep(front_, facet, place->t, LargerFirst);
    } else {
        Keep(back_, facet, place->t, SmallerFirst);
    }
}

bool WitnessLog::Keeps(const Vector& normal, float member_h) const {
    const std::optional<Placement> place = Place(normal, member_h);
    if (!place) return false;
    return place->front ? Admits(front_, place->t, LargerFirst) : Admits(back_, place->t, SmallerFirst);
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
bool WitnessLog::Admits(const Kept& kept, float t, Better better) {
    // On a full list a tie with the last entry is refused, so the earlier facet stays.
    return kept.size() < kKept || better(t, kept.back().first);
}

template <typename Better>
void WitnessLog::Keep(Kept& kept, const Facet& facet, float t, Better better) {
    if (!Admits(kept, t, better)) return;
    // Finds the first strictly worse entry, so equal parameters stay in order of arrival; on a
    // full list Admits ensures that one exists. Front 9, 7, 5, 4 with t = 7 becomes 9, 7, 7, 5.
    const auto place =
        std::find_if(kept.begin(), kept.end(), [&](const auto& entry) { return better(t, entry.first); });
    if (kept.size() < kKept) {
        kept.insert(place, {t, facet});
        return;
    }
    // Full: the last entry drops out, and the copy is made in its storage before it moves into place.
    kept.back().first = t;
    kept.back().second = facet;
    std::rotate(place, std::prev(kept.end()), kept.end());
}

}  // namespace kelvani
