// How the line {t * c} passes through the region, found from points of the region alone.
//
// The line meets the region exactly when the region projected along c onto the hyperplane orthogonal
// to c holds the origin; that projection is the region of the projected cloud, so the nearest-point
// iteration decides it, with a point of the line inside the region or a separating direction.
//
// On tied data the walks' facets can fail to name a face that holds the line's end. The region's point
// p nearest to a point q of the line just past the end gives one without facets: q - p lies in the
// normal cone of the face whose relative interior holds p, and for q close enough to the end that face
// holds the end too (faces that miss the end keep a positive distance from it, and p is no farther from
// the end than q is). The face that such a normal supports then holds the line's end point.
#pragma once

#include <optional>
#include <vector>

#include "engine/side_walks.h"
#include "engine/weighted_cloud.h"

namespace kelvani {

struct LineMeeting {
    // A ray parameter t with t * c in the region, when the line meets it.
    std::optional<double> t_inside;
    // When it misses: a direction y, orthogonal to c up to rounding, with min over the region of
    // a . y > 0.
    std::vector<double> apart;
};

LineMeeting MeetLine(const WeightedCloud& region, const std::vector<double>& c);

// Locates the end of the line {t * c} by bisection on membership, starting from t_inside (whose point
// must lie in the region, or nothing is returned), and returns unit outward normals at that end from
// line points at a few distances past it, nearest last.
std::vector<std::vector<float>> NormalsAtLineEnd(const WeightedCloud& region, const std::vector<double>& c, LineEnd end,
                                                 double t_inside);

}  // namespace kelvani
