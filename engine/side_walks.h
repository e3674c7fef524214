// The two ends of the line {t * c} through the region, found by walks on shifted copies of the cloud.
//
// The walk from the origin finds the facet where the ray along c enters the region only when the
// region lies in front of the origin. Shifting every point by T * c, with T large enough that the
// whole region lies ahead, makes that so without changing the facets (weights sum to 1, so every
// weighted mean moves by the same T * c); walking on the negated, shifted cloud finds the exit facet
// the same way. The facets found are mapped back onto the engine's own data.
#pragma once

#include <optional>

#include "engine/facet_search.h"
#include "engine/weighted_cloud.h"
#include "engine/witness_log.h"
#include "kelvani/facet.h"
#include "kelvani/point.h"
#include "kelvani/process_ag.h"

namespace kelvani {

enum class LineEnd {
    kEntry,  // where the line enters the region: the front facet with the largest ray parameter
    kExit,   // where it leaves: the back facet with the smallest ray parameter
};

struct SideWalk {
    // The end facet on the engine's data (normal oriented outward, member_h recomputed), when the walk
    // ended on one; none when it reported that the line misses the region.
    std::optional<Facet> facet;
    int passes = 0;
};

// Walks a shifted copy of `engine` (whose data must stand in the order `region` holds them) to the
// facet at one end of the line along `objective`, computing in precision S: the single-precision walk
// shifts the points in single precision, the double-precision one in double. Every facet the walk
// builds is offered to `witnesses`, mapped back onto the engine's data with its outward normal and in
// single precision (member_h is not recomputed for those); only the facets the log keeps are mapped
// back in full.
template <typename S>
SideWalk WalkToLineEnd(const ProcessAg& engine, const WeightedCloud& region, const Point& objective, LineEnd end,
                       WitnessLog& witnesses);
template <>
SideWalk WalkToLineEnd<float>(const ProcessAg& engine, const WeightedCloud& region, const Point& objective, LineEnd end,
                              WitnessLog& witnesses);
template <>
SideWalk WalkToLineEnd<double>(const ProcessAg& engine, const WeightedCloud& region, const Point& objective,
                               LineEnd end, WitnessLog& witnesses);

}  // namespace kelvani
