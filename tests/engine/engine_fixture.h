// Small engines and faces written down exactly as a test states them.
#pragma once

#include <list>
#include <numeric>
#include <utility>
#include <vector>

#include "kelvani/legacy/kface.h"
#include "kelvani/legacy/point.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani::testing {

using Coordinates = std::vector<std::vector<float>>;

inline Point MakePoint(std::vector<float> coordinates) {
    Point p(static_cast<int>(coordinates.size()));
    p.coordinates = std::move(coordinates);
    return p;
}

inline Vector MakeVector(std::vector<float> coordinates) {
    return Vector::CreateVector(MakePoint(std::move(coordinates)));
}

inline std::vector<Point> MakePoints(const Coordinates& coordinates) {
    std::vector<Point> points;
    for (const std::vector<float>& c : coordinates) points.push_back(MakePoint(c));
    return points;
}

inline std::vector<int> Identity(int n) {
    std::vector<int> permutation(static_cast<std::size_t>(n));
    std::iota(permutation.begin(), permutation.end(), 0);
    return permutation;
}

// An engine whose data stand exactly in the given order (point i at index i) and whose weights are
// exactly `weights`, bypassing the sort and the clean-up of the construction.
inline ProcessAg MakeEngine(const Coordinates& points, std::vector<float> weights) {
    const int d = static_cast<int>(points.front().size());
    const int n = static_cast<int>(points.size());
    ProcessAg engine("general", 0.0f, d, n, MakePoints(points), weights);
    engine.data = MakePoints(points);
    engine.weights = std::move(weights);
    return engine;
}

inline kFace MakeFace(int d, int k, std::vector<float> normal, std::list<int> starts, std::list<int> sizes,
                      std::vector<int> permutation) {
    kFace face;
    face.dimension = d;
    face.k = k;
    face.normal = MakeVector(std::move(normal));
    face.block_starts = std::move(starts);
    face.block_sizes = std::move(sizes);
    face.permutation = std::move(permutation);
    return face;
}

}  // namespace kelvani::testing
